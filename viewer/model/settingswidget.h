#pragma once

#include <QWidget>

namespace zelmora {

// A page of settings that edits a store and writes it only when asked to.
class SettingsWidget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void saveSettings() = 0;

    // Shows the defaults without writing them.
    virtual void resetSettings() = 0;
};

} // namespace zelmora
