/*
 * Shows or hides a tool tip for the menu's active action on every event before the menu handles
 * it.
 */
#include "viewer/widgets/tooltipmenu.h"

#include <QHelpEvent>
#include <QToolTip>

namespace zelmora {

ToolTipMenu::ToolTipMenu(QWidget* parent)
    : QMenu(parent)
{ }

ToolTipMenu::ToolTipMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{ }

bool ToolTipMenu::event(QEvent* event)
{
    const QAction* const action = activeAction();

    if (event->type() == QEvent::ToolTip && action != nullptr && !action->data().isNull()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), action->toolTip(), this);
    } else {
        // Every event that is not a qualifying tool-tip event hides the tip, so a tip does not
        // stay up after moving to another action.
        QToolTip::hideText();
    }

    return QMenu::event(event);
}

} // namespace zelmora
