/*
 * A splitter used only for its eventFilter, which ends mouse presses, releases and moves on any
 * watched object by returning true.
 */
#include "main/nodragfilter.h"

#include <QEvent>

NoDragFilter::NoDragFilter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{ }

bool NoDragFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return true;
    default:
        return QSplitter::eventFilter(watched, event);
    }
}
