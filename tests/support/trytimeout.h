#pragma once

namespace zelmora::Test {

// How long a test waits for an awaited event before it fails. Qt's five seconds for QTRY_* are
// too short on a machine loaded well past its cores (a search of a few hundred pages took over a
// minute with four runnable threads per core); this is a watchdog against hangs, never a bound on
// speed.
constexpr int tryTimeoutMs = 300000;

} // namespace zelmora::Test
