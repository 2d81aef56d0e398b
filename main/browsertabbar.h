#pragma once

#include <QRect>
#include <QTabBar>

// A tab bar that paints a "+" square right after its last tab, like a browser's new-tab button,
// and asks for new tabs when it is clicked. Tabs share the bar's width, leaving room for the
// square, between 18 and 180 pixels each.
//
// The square is computed afresh for painting and hovering; a press is tested against the square
// as last painted, so nothing is pressed before the first paint. All rectangles are in tab-bar
// coordinates. Owned by its parent widget; GUI thread only.
class BrowserTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit BrowserTabBar(QWidget* parent = nullptr);
    ~BrowserTabBar() override;

    // The "+" square for the current tabs and bar size.
    QRect addButtonRect() const;
    // The square as last painted; null until the first paint.
    QRect plusRect() const { return m_plusRect; }
    bool isAddButtonHovered() const { return m_hovered; }

signals:
    void addTabRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    bool m_hovered = false;
    QRect m_plusRect;
};
