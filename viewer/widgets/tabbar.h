#pragma once

#include <QTabBar>

namespace zelmora {

// A tab bar on which a middle click closes a tab and a Shift+left press followed by a move of
// the start-drag distance asks for the tab to be dragged away. Spreads its tabs evenly over its
// length when its parent is a TabWidget that asks for it. Positions are in tab-bar coordinates.
// Owned by its parent widget; GUI thread only.
class TabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit TabBar(QWidget* parent = nullptr);

signals:
    void tabDragRequested(int index);

protected:
    QSize tabSizeHint(int index) const override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_dragIndex = -1;
    QPoint m_dragPos;
};

} // namespace zelmora
