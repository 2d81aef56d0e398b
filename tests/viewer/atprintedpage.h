#pragma once

#include <functional>

#include <QTimer>

class QWidget;

namespace zelmora::Test {

// Runs an action once, from the events that printing processes between pages, as soon as the
// progress dialog, a child of the owner, shows the 0-based page index. GUI thread only.
class AtPrintedPage
{
public:
    AtPrintedPage(QWidget* owner, int pageIndex, std::function<void()> action);

    bool ran() const { return m_ran; }

private:
    QTimer m_timer;
    bool m_ran = false;
};

} // namespace zelmora::Test
