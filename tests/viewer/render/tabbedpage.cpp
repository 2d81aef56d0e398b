/*
 * Builds a one-tab window around a graphics view holding one page item, and drives it with mouse
 * events sent straight to the viewport and with a real click on the tab's close button. The tab
 * widget owns the view, the view owns its scene, and the scene owns the item, so deleting the view
 * tears all three down and the guarded pointers read null. A counter raised around each sent event
 * lets the view's destroyed handler record whether the deletion came while an event was being
 * handled.
 */
#include "tests/viewer/render/tabbedpage.h"

#include "tests/support/fakepage.h"
#include "viewer/render/pageitem.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace zelmora::Test {

TabbedPage::TabbedPage(FakePage* page)
    : m_window(std::make_unique<QTabWidget>())
{
    m_window->setTabsClosable(true);
    m_window->resize(900, 900);
    QTabWidget* const window = m_window.get();
    // Deleting the page widget removes the tab and everything under it at once, while the
    // close-button click is still being handled.
    QObject::connect(window, &QTabWidget::tabCloseRequested, window,
                     [window](int index) { delete window->widget(index); });
    auto* const view = new QGraphicsView;
    view->setScene(new QGraphicsScene(view));
    m_view = view;
    QObject::connect(view, &QObject::destroyed, view, [this]() {
        m_viewWentInItsEvent = m_viewWentInItsEvent || m_handlingEvents > 0;
    });
    m_item = new PageItem(page, 0);
    view->scene()->addItem(m_item);
    window->addTab(view, QStringLiteral("page"));
    window->show();
}

TabbedPage::~TabbedPage() = default;

QGraphicsView* TabbedPage::view() const
{
    return m_view;
}

void TabbedPage::destroyWindow()
{
    m_window.reset();
}

void TabbedPage::drawBand(const QPointF& start, const QPointF& end)
{
    sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
}

void TabbedPage::clickCloseButton() const
{
    QTabBar* const bar = m_window->tabBar();
    const auto side = QTabBar::ButtonPosition(
        bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
    QTest::mouseClick(bar->tabButton(0, side), Qt::LeftButton);
}

void TabbedPage::sendMouse(QEvent::Type type, const QPointF& position, Qt::MouseButton button,
                           Qt::MouseButtons buttons)
{
    QWidget* const viewport = m_view->viewport();
    // The position is taken in item coordinates and mapped first to the scene and then to viewport
    // pixels, so the band follows the item's placement and transform.
    const QPoint local = m_view->mapFromScene(m_item->mapToScene(position));
    QMouseEvent event(type, local, viewport->mapToGlobal(local), button, buttons,
                      Qt::ShiftModifier);
    ++m_handlingEvents;
    QApplication::sendEvent(viewport, &event);
    --m_handlingEvents;
}

} // namespace zelmora::Test
