#pragma once

#include <functional>
#include <memory>

class QThread;

namespace zelmora::Test {

// Uses a document from another thread while the test's own thread sits in a dialog or message
// box. The work finishes only if the dialog was opened without the document lock held; if the
// lock is held, finished() gives up after minutes instead of hanging the test, and the thread
// finishes once the lock is released. Keep the probe alive until the dialog has closed.
class LockProbe
{
public:
    explicit LockProbe(std::function<void()> work);
    // Waits for the thread, however long the lock stays held.
    ~LockProbe();

    // Waits for the work; false only when it is still blocked after the watchdog's minutes.
    bool finished();

private:
    std::unique_ptr<QThread> m_thread;
};

} // namespace zelmora::Test
