#pragma once

#include "viewer/model/settingswidget.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QSettings;

namespace zelmora {

// The settings page of the PDF back end: antialiasing, text antialiasing, text hinting and the
// render back end, of which Splash is the only one. Edits a store it does not own.
class PdfSettingsWidget : public SettingsWidget
{
    Q_OBJECT

public:
    PdfSettingsWidget(QSettings* settings, QWidget* parent = nullptr);

    void saveSettings() override;
    void resetSettings() override;

private:
    QSettings* m_settings;
    QFormLayout* m_layout;
    QCheckBox* m_antialiasingCheckBox;
    QCheckBox* m_textAntialiasingCheckBox;
    QCheckBox* m_textHintingCheckBox;
    QComboBox* m_backendComboBox;
};

} // namespace zelmora
