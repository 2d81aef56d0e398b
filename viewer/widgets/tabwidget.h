#pragma once

#include <QTabWidget>

namespace zelmora {

// A tab widget on a TabBar: middle click closes, Shift-drag and context-menu requests are
// forwarded with the tab's index (context-menu positions in global coordinates). With tab-bar
// policy 0 the bar shows only while there are two tabs or more; other policies leave it alone.
// Owns its tab bar and is owned by its parent widget; GUI thread only.
class TabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabWidget(QWidget* parent = nullptr);

    int tabBarPolicy() const { return m_tabBarPolicy; }
    void setTabBarPolicy(int tabBarPolicy);

    bool spreadTabs() const { return m_spreadTabs; }
    void setSpreadTabs(bool spreadTabs);

signals:
    void tabDragRequested(int index);
    void tabContextMenuRequested(const QPoint& globalPos, int index);

public slots:
    void previousTab();
    void nextTab();

    void onTabBarCustomContextMenuRequested(const QPoint& pos);

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void updateTabBarVisibility();

    int m_tabBarPolicy = 0;
    bool m_spreadTabs = false;
};

} // namespace zelmora
