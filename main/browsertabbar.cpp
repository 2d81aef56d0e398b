#include "main/browsertabbar.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int minimumTabWidth = 18;
constexpr int maximumTabWidth = 180;
// Margin of the square when there is no tab to follow.
constexpr int emptyBarMargin = 5;
// Half the length of each stroke of the plus sign.
constexpr int plusArm = 6;

} // namespace

BrowserTabBar::BrowserTabBar(QWidget* parent)
    : QTabBar(parent)
{
    // Moves without a pressed button must arrive for the square's hover state.
    setAttribute(Qt::WA_MouseTracking);
    setExpanding(true);
    // Tabs are at most 180 pixels wide; a longer file name keeps its beginning, which names it.
    setElideMode(Qt::ElideRight);
}

BrowserTabBar::~BrowserTabBar() = default;

QRect BrowserTabBar::addButtonRect() const
{
    if (count() == 0) {
        const int side = height() - 2 * emptyBarMargin;
        return QRect(emptyBarMargin, emptyBarMargin, side, side);
    }

    const QRect last = tabRect(count() - 1);
    const int side = last.height();
    return QRect(last.right() + 1, (height() - side) / 2, side, side - 1);
}

void BrowserTabBar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    m_plusRect = addButtonRect();
    painter.fillRect(m_plusRect, m_hovered ? QColor(0xE7, 0xED, 0xF3) : QColor(0xe6, 0xe6, 0xe6));

    painter.setPen(QColor(0x0e, 0x0f, 0x0f));
    const QPoint centre = m_plusRect.center();
    painter.drawLine(centre.x() - plusArm, centre.y(), centre.x() + plusArm, centre.y());
    painter.drawLine(centre.x(), centre.y() - plusArm, centre.x(), centre.y() + plusArm);
}

void BrowserTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const QRect square = addButtonRect();
    const bool hovered = square.contains(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update(square);
    }

    QTabBar::mouseMoveEvent(event);
}

void BrowserTabBar::leaveEvent(QEvent* event)
{
    if (m_hovered) {
        m_hovered = false;
        update(addButtonRect());
    }

    QTabBar::leaveEvent(event);
}

void BrowserTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_plusRect.contains(event->position().toPoint())) {
        emit addTabRequested();
        event->accept();
        return;
    }

    QTabBar::mousePressEvent(event);
}

QSize BrowserTabBar::tabSizeHint(int index) const
{
    QSize hint = QTabBar::tabSizeHint(index);

    // One tab height is kept free for the square, which is as wide as a tab is high.
    const int room = width() - hint.height();
    if (count() == 0 || room <= 0) {
        return hint;
    }

    hint.setWidth(std::clamp(room / count(), minimumTabWidth, maximumTabWidth));
    return hint;
}
