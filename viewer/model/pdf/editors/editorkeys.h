#pragma once

#include <QKeyEvent>
#include <QWidget>

namespace zelmora {

// Escape, whatever the modifiers, hides an editing widget, which makes the page item remove its
// overlay. Returns whether the event was taken.
inline bool hideOnEscape(QWidget* widget, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        return false;
    }
    widget->hide();
    event->accept();
    return true;
}

} // namespace zelmora
