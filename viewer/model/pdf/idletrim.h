#pragma once

#include "viewer/model/pdf/content/idlerelease.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

namespace zelmora::Model {

// Gives the memory that the process has freed back to the system once documents have not been
// read for a quiet spell: the heaps of the threads that drew and searched keep it otherwise, and
// after paging through a long document they hold several times what is still in use.
//
// Work counts from the lease of a Poppler instance to its end; nothing is trimmed while any runs.
// The end of the last work asks for a trim after the quiet spell, as does a document's closing.
// A pool that lets go of its instances after its own quiet spell (PdfInstancePool) trims at once
// when no document has been read for the spell, so that what they held goes back too.
//
// Thread-safe. The trim runs on a thread of the object's own, or on the thread that reports
// memory let go; never under the object's mutex, which work takes as it begins and ends.
class IdleTrim
{
public:
    // The process's own: returns freed memory to the system (returnFreedMemory()) after the
    // pools' quiet spell. Never destroyed, since work may end after static destruction begins.
    static IdleTrim& processWide();

    IdleTrim(std::chrono::milliseconds quiet, std::function<void()> trim);

    void workBegins();
    void workEnds();
    // Memory was freed beside work, as when a document closed.
    void memoryFreed();
    // Memory was let go after a quiet spell of one document.
    void memoryLetGo();

    // How often the trim has run.
    int trimCount() const { return m_trims; }

private:
    using Clock = std::chrono::steady_clock;

    void trimIfDue();
    void trim();

    const std::chrono::milliseconds m_quiet;
    const std::function<void()> m_trim;
    // Standard rather than Qt primitives, which the thread sanitizer follows.
    std::mutex m_mutex;
    int m_working = 0;
    Clock::time_point m_lastWork;
    bool m_due = false;
    std::atomic<int> m_trims {0};
    // Last, so that its thread has ended before the rest goes.
    IdleRelease m_release;
};

} // namespace zelmora::Model
