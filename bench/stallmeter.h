#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace zelmora::Bench {

// The longest time the GUI thread went without returning to its event loop while the meter ran:
// the longest gap between the ticks of a 1 ms timer, and between start or stop and the nearest
// tick. GUI thread only.
class StallMeter : public QObject
{
public:
    StallMeter();

    void start();
    void stop();
    double longestSeconds() const { return double(m_longest) / 1e9; }

private:
    void tick();

    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longest = 0;
};

} // namespace zelmora::Bench
