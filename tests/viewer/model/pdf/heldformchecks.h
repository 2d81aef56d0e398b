#pragma once

#include <atomic>

namespace zelmora::Test {

// While it lives, every form check of a PDF document is held at its start until letGo(), or until
// the check is cancelled; so that a test can see what a document does before its form check has
// answered. Made and destroyed while no document is open.
class HeldFormChecks
{
public:
    HeldFormChecks();
    ~HeldFormChecks();

    HeldFormChecks(const HeldFormChecks&) = delete;
    HeldFormChecks& operator=(const HeldFormChecks&) = delete;

    // Whether a check has reached its start; waits for one up to the test timeout.
    bool waitForStart() const;
    bool letGone() const { return m_letGo.load(); }
    void letGo() { m_letGo.store(true); }

private:
    std::atomic_int m_started {0};
    std::atomic_bool m_letGo {false};
};

} // namespace zelmora::Test
