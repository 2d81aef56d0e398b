/*
 * Polls on a zero-interval timer for the owner's progress dialog to show a given page index, and
 * runs the action once when it does.
 */
#include "tests/viewer/atprintedpage.h"

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

namespace zelmora::Test {

AtPrintedPage::AtPrintedPage(QWidget* owner, int pageIndex, std::function<void()> action)
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                     [this, owner = QPointer<QWidget>(owner), pageIndex, action]() {
                         // Through the QPointer, a destroyed owner gives no dialog and the timer
                         // keeps polling.
                         const auto* dialog
                             = owner.isNull() ? nullptr : owner->findChild<QProgressDialog*>();
                         if (dialog != nullptr && dialog->value() == pageIndex) {
                             // Stopped before the action, so an action that spins the event loop
                             // cannot run it a second time.
                             m_timer.stop();
                             m_ran = true;
                             action();
                         }
                     });
    m_timer.start();
}

} // namespace zelmora::Test
