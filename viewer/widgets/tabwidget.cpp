/*
 * Puts a TabBar in place of the stock bar and turns its signals into this widget's own. Tab drags
 * are passed on as they are. Context-menu positions become a tab index and a global point. After
 * each insertion or removal, the bar's visibility is checked again under the policy.
 */
#include "viewer/widgets/tabwidget.h"

#include "viewer/widgets/tabbar.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace zelmora {

TabWidget::TabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    auto* const bar = new TabBar(this);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(bar, &TabBar::tabDragRequested, this, &TabWidget::tabDragRequested);
    connect(bar, &QWidget::customContextMenuRequested, this,
            &TabWidget::onTabBarCustomContextMenuRequested);

    // QTabWidget needs its bar replaced before any tab is added, which is why this happens in the
    // constructor.
    setTabBar(bar);
}

void TabWidget::setTabBarPolicy(int tabBarPolicy)
{
    // The new policy is only applied at the next insertion or removal; the bar's visibility does
    // not change here.
    m_tabBarPolicy = tabBarPolicy;
}

void TabWidget::setSpreadTabs(bool spreadTabs)
{
    if (m_spreadTabs == spreadTabs) {
        return;
    }

    m_spreadTabs = spreadTabs;

    // The bar lays out its tabs again, and so asks for their size hints, when it is resized.
    QResizeEvent event(tabBar()->size(), tabBar()->size());
    QCoreApplication::sendEvent(tabBar(), &event);
}

void TabWidget::previousTab()
{
    if (count() > 0) {
        // Going back wraps around: with 3 tabs and the current index at 0, the result is 2.
        setCurrentIndex(currentIndex() > 0 ? currentIndex() - 1 : count() - 1);
    }
}

void TabWidget::nextTab()
{
    if (count() > 0) {
        // Going forward wraps around: with 3 tabs and the current index at 2, the result is 0.
        setCurrentIndex(currentIndex() < count() - 1 ? currentIndex() + 1 : 0);
    }
}

void TabWidget::onTabBarCustomContextMenuRequested(const QPoint& pos)
{
    const int index = tabBar()->tabAt(pos);

    // tabAt gives -1 for a point off every tab, so a right click on empty bar space emits nothing.
    if (index != -1) {
        emit tabContextMenuRequested(tabBar()->mapToGlobal(pos), index);
    }
}

void TabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);

    updateTabBarVisibility();
}

void TabWidget::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);

    updateTabBarVisibility();
}

void TabWidget::updateTabBarVisibility()
{
    if (m_tabBarPolicy == 0) {
        // Under policy 0, one tab hides the bar and a second tab shows it again. Any other policy
        // leaves the bar as it is.
        tabBar()->setVisible(count() >= 2);
    }
}

} // namespace zelmora
