#pragma once

#include <memory>

#include <QEvent>
#include <QPointF>
#include <QPointer>

class QGraphicsView;
class QTabWidget;

namespace zelmora {
class PageItem;
}

namespace zelmora::Test {

class FakePage;

// A page item in a view that is the one tab of a window, as a document tab shows its document: the
// view owns its scene, a click on the tab's close button deletes the view at once, as the tab bar
// does, and the window outlives the event loop, as the main window does.
class TabbedPage
{
public:
    explicit TabbedPage(FakePage* page);
    ~TabbedPage();

    QTabWidget* window() const { return m_window.get(); }
    QGraphicsView* view() const;
    const QPointer<PageItem>& item() const { return m_item; }
    // As the program ends: the window after the event loop, with its views and their items.
    void destroyWindow();
    // Whether the view was deleted while it handled a mouse event of the band: Qt's view and scene
    // code then goes on with freed memory, which only a checker of Qt's own code would report.
    bool viewWentInItsEvent() const { return m_viewWentInItsEvent; }

    // A band with Shift, the copy modifier, from `start` to `end` in page points. The view may be
    // gone once the release returns.
    void drawBand(const QPointF& start, const QPointF& end);
    void clickCloseButton() const;

private:
    Q_DISABLE_COPY_MOVE(TabbedPage)

    void sendMouse(QEvent::Type type, const QPointF& position, Qt::MouseButton button,
                   Qt::MouseButtons buttons);

    std::unique_ptr<QTabWidget> m_window;
    QPointer<QGraphicsView> m_view;
    QPointer<PageItem> m_item;
    int m_handlingEvents = 0;
    bool m_viewWentInItsEvent = false;
};

} // namespace zelmora::Test
