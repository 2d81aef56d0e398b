/*
 * A fake disk for the JSON writer. The writer thread's onWrite numbers each write and wakes
 * waiters, then blocks while the test holds that number. It then takes the next scripted outcome
 * and does the real write outside the lock. The test thread calls hold(n) before write n arrives,
 * waitUntilHeld(n) to see it blocked, then release(n).
 */
#include "tests/main/scripteddisk.h"

#include "main/jsonfile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zelmora::Test {

JsonFileWriter::Write ScriptedDisk::write()
{
    return [this](const QString& path, const QJsonDocument& document) {
        return onWrite(path, document);
    };
}

void ScriptedDisk::hold(int number)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_held.insert(number);
}

bool ScriptedDisk::waitUntilHeld(int number)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // On timeout wait_for returns the predicate's last value. For example, after hold(2) it
    // becomes true only once a second write has been recorded.
    return m_changed.wait_for(lock, watchdog, [this, number] {
        return m_written.size() >= number && m_held.contains(number);
    });
}

void ScriptedDisk::release(int number)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_held.remove(number);
    }
    // Notifying after the lock is dropped lets the woken writer take the mutex at once.
    m_changed.notify_all();
}

void ScriptedDisk::setOutcomes(const QList<bool>& outcomes)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_outcomes = outcomes;
}

QList<int> ScriptedDisk::written() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

bool ScriptedDisk::onWrite(const QString& path, const QJsonDocument& document)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_written.append(document.object().value(QStringLiteral("n")).toInt());
    const int number = int(m_written.size());
    m_changed.notify_all();
    // This shares the condition variable with waitUntilHeld, so notify_all wakes both the writer
    // and the test.
    m_changed.wait(lock, [this, number] { return !m_held.contains(number); });
    // With no outcomes the write succeeds. setOutcomes({false, true}) fails the next write, lets
    // the one after through, and then all later writes succeed.
    const bool succeeds = m_outcomes.isEmpty() || m_outcomes.takeFirst();
    // The lock is dropped before file I/O so the test thread is not blocked. A scripted failure
    // skips JsonFile::write through short-circuiting.
    lock.unlock();
    return succeeds && JsonFile::write(path, document);
}

} // namespace zelmora::Test
