/*
 * Installs a form-check start hook that counts each start and spins until letGo() or cancellation.
 * The destructor removes the hook, and waitForStart() polls that count.
 */
#include "tests/viewer/model/pdf/heldformchecks.h"

#include "tests/support/trytimeout.h"
#include "viewer/model/pdf/formcheck/formcheck.h"

#include <thread>

#include <QTest>

namespace zelmora::Test {

HeldFormChecks::HeldFormChecks()
{
    Model::FormCheck::setStartHook([this](const std::atomic_bool& cancelled) {
        ++m_started;
        // Yielding keeps the held check from hogging its core while it spins.
        while (!m_letGo.load() && !cancelled.load()) {
            std::this_thread::yield();
        }
    });
}

HeldFormChecks::~HeldFormChecks()
{
    Model::FormCheck::setStartHook({});
}

bool HeldFormChecks::waitForStart() const
{
    return QTest::qWaitFor([this]() { return m_started.load() > 0; }, tryTimeoutMs);
}

} // namespace zelmora::Test
