#pragma once

#include "main/jsonfilewriter.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QList>
#include <QSet>

namespace zelmora::Test {

// Stands in for the disk under a JsonFileWriter: records the number each root holds under "n",
// keeps chosen writes waiting inside until the test releases them, and then fails each write or
// writes it for real (JsonFile::write) as the test asks. Writes are numbered from 1 in the order
// they reach the disk. The writer thread writes; the test thread holds, releases and reads; the
// mutex guards all.
class ScriptedDisk
{
public:
    // A watchdog against a hang, not a measure: the machine may be very busy.
    static constexpr std::chrono::minutes watchdog {2};

    // The writer's write, over this disk; the disk must outlive the writer.
    JsonFileWriter::Write write();

    // The write of that number waits inside until release().
    void hold(int number);
    // False when that write did not come to wait inside before the watchdog.
    bool waitUntilHeld(int number);
    void release(int number);

    // The outcomes of the next writes, in order; the writes after them succeed.
    void setOutcomes(const QList<bool>& outcomes);

    // The number under "n" of each root written, failed ones included, in order.
    QList<int> written() const;

private:
    bool onWrite(const QString& path, const QJsonDocument& document);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QSet<int> m_held;
    QList<bool> m_outcomes;
    QList<int> m_written;
};

} // namespace zelmora::Test
