/*
 * Measures the longest gap between ticks of a 1 ms precise timer, timed by a clock that each start
 * restarts from zero.
 */
#include "bench/stallmeter.h"

namespace zelmora::Bench {

StallMeter::StallMeter()
{
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(1);
    connect(&m_ticker, &QTimer::timeout, this, &StallMeter::tick);
}

void StallMeter::start()
{
    m_longest = 0;
    m_lastTick = 0;
    m_clock.start();
    m_ticker.start();
}

void StallMeter::stop()
{
    // A final tick counts the gap from the last tick up to the stop.
    tick();
    m_ticker.stop();
}

void StallMeter::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longest = qMax(m_longest, now - m_lastTick);
    m_lastTick = now;
}

} // namespace zelmora::Bench
