/*
 * Adds middle-click closing, a Shift+left drag gesture and optional even spreading of tabs to a
 * tab bar. A Shift+left press on a tab records its index and position; the first move beyond the
 * start-drag distance emits tabDragRequested, and a release abandons the gesture.
 */
#include "viewer/widgets/tabbar.h"

#include "viewer/widgets/tabwidget.h"

#include <QApplication>
#include <QMouseEvent>

namespace zelmora {

TabBar::TabBar(QWidget* parent)
    : QTabBar(parent)
{ }

QSize TabBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);

    const auto* const tabWidget = qobject_cast<const TabWidget*>(parentWidget());
    if (tabWidget == nullptr || !tabWidget->spreadTabs() || count() == 0) {
        return size;
    }

    switch (shape()) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast:
        // Vertical shapes stretch the height and others the width; e.g. a 600-pixel-wide bar with
        // 4 tabs gives each tab at least 150 pixels.
        size.setHeight(qMax(size.height(), height() / count()));
        break;
    default:
        size.setWidth(qMax(size.width(), width() / count()));
        break;
    }

    return size;
}

void TabBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int index = tabAt(pos);

    // Handled without the base class, so the press does not select the tab.
    if (index != -1 && event->button() == Qt::MiddleButton) {
        emit tabCloseRequested(index);

        event->accept();
        return;
    }

    if (index != -1 && event->button() == Qt::LeftButton
        && event->modifiers() == Qt::ShiftModifier) {
        m_dragIndex = index;
        m_dragPos = pos;

        event->accept();
        return;
    }

    QTabBar::mousePressEvent(event);
}

void TabBar::mouseMoveEvent(QMouseEvent* event)
{
    QTabBar::mouseMoveEvent(event);

    if (m_dragIndex != -1
        && (event->position().toPoint() - m_dragPos).manhattanLength()
            >= QApplication::startDragDistance()) {
        emit tabDragRequested(m_dragIndex);

        // Reset so the request fires only once per press.
        m_dragIndex = -1;
    }
}

void TabBar::mouseReleaseEvent(QMouseEvent* event)
{
    QTabBar::mouseReleaseEvent(event);

    m_dragIndex = -1;
}

} // namespace zelmora
