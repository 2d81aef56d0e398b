#pragma once

#include <QMenu>

namespace zelmora {

// A menu that shows the tool tip of its active action when that action carries data, and hides
// any shown tool tip otherwise. Owned by its parent widget; GUI thread only.
class ToolTipMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ToolTipMenu(QWidget* parent = nullptr);
    explicit ToolTipMenu(const QString& title, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

} // namespace zelmora
