#include "main/filestamp.h"
#include "main/jsonfile.h"
#include "main/jsonfilewriter.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// The background writer of the bookmarks file, over a disk that the test holds and fails at will:
// the order of the writes, the newest of the roots that wait, what a report says, and the end.
class TestJsonFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesTheNewestOfTheWaitingRootsInOrder();
    void reportsWhatTheWritesCameTo_data();
    void reportsWhatTheWritesCameTo();
    void finishesTheWaitingRootWhenDestroyed();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

namespace {

// A watchdog against a hang, not a measure: the machine may be very busy.
constexpr std::chrono::minutes watchdog {2};

QJsonObject numbered(int number)
{
    return QJsonObject {{QStringLiteral("n"), number}};
}

// Stands in for the disk: records the number of each root the writer hands over, holds a write
// inside while the test asks, and then fails it or writes it for real as the test asks. The
// writer thread writes; the test thread holds, releases and reads; the mutex guards all.
class ScriptedDisk
{
public:
    JsonFileWriter::Write write()
    {
        return [this](const QString& path, const QJsonDocument& document) {
            return onWrite(path, document);
        };
    }

    // The next write waits inside until release().
    void hold()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = true;
    }

    // False when no write came to wait inside before the watchdog.
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, watchdog, [this] { return m_held; });
    }

    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_holding = false;
        }
        m_changed.notify_all();
    }

    // The outcomes of the next writes, in order; the writes after them succeed.
    void setOutcomes(const QList<bool>& outcomes)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_outcomes = outcomes;
    }

    QList<int> written() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }

private:
    bool onWrite(const QString& path, const QJsonDocument& document)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_written.append(document.object().value(QStringLiteral("n")).toInt());
        m_held = m_holding;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_holding; });
        m_held = false;
        const bool succeeds = m_outcomes.isEmpty() || m_outcomes.takeFirst();
        lock.unlock();
        return succeeds && JsonFile::write(path, document);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_held = false;
    QList<bool> m_outcomes;
    QList<int> m_written;
};

QJsonObject fileRoot(const QString& path)
{
    return QJsonDocument::fromJson(zelmora::Test::readFile(path)).object();
}

} // namespace

void TestJsonFileWriter::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_path = m_folder->filePath(QStringLiteral("store.json"));
}

void TestJsonFileWriter::writesTheNewestOfTheWaitingRootsInOrder()
{
    ScriptedDisk disk;
    std::atomic<int> finished {0};
    JsonFileWriter writer(
        m_path, [&finished] { ++finished; }, disk.write());

    disk.hold();
    writer.write(numbered(1));
    QVERIFY(disk.waitUntilHeld());
    QVERIFY(writer.busy());
    // Only the newest of the roots asked for while a write runs needs the disk.
    writer.write(numbered(2));
    writer.write(numbered(3));
    writer.write(numbered(4));
    QVERIFY(writer.busy());
    disk.release();
    QVERIFY(writer.waitUntilWritten(watchdog));

    QVERIFY(!writer.busy());
    QCOMPARE(disk.written(), (QList<int> {1, 4}));
    QCOMPARE(finished.load(), 2);
    QCOMPARE(fileRoot(m_path), numbered(4));
    const JsonFileWriter::Report report = writer.takeReport();
    QVERIFY(!report.failed);
    QVERIFY(report.succeeded);
    QVERIFY(report.written.has_value());
    QVERIFY(*report.written == FileStamp::of(m_path));
    QVERIFY(!writer.takeReport().written.has_value());
}

void TestJsonFileWriter::reportsWhatTheWritesCameTo_data()
{
    QTest::addColumn<QList<bool>>("outcomes");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("succeeded");
    // The number of the last root written successfully; 0 for none.
    QTest::addColumn<int>("onDisk");

    QTest::newRow("a success") << QList<bool> {true} << false << true << 1;
    QTest::newRow("a failure") << QList<bool> {false} << true << false << 0;
    QTest::newRow("a failure, then a success") << QList<bool> {false, true} << true << true << 2;
    QTest::newRow("a success, then a failure") << QList<bool> {true, false} << true << false << 1;
    QTest::newRow("failures only") << QList<bool> {false, false, false} << true << false << 0;
}

void TestJsonFileWriter::reportsWhatTheWritesCameTo()
{
    QFETCH(QList<bool>, outcomes);
    QFETCH(bool, failed);
    QFETCH(bool, succeeded);
    QFETCH(int, onDisk);

    ScriptedDisk disk;
    disk.setOutcomes(outcomes);
    std::atomic<int> finished {0};
    JsonFileWriter writer(
        m_path, [&finished] { ++finished; }, disk.write());
    FileStamp stamp;
    for (int number = 1; number <= outcomes.size(); ++number) {
        writer.write(numbered(number));
        QVERIFY(writer.waitUntilWritten(watchdog));
        if (number == onDisk) {
            stamp = FileStamp::of(m_path);
        }
    }

    QCOMPARE(finished.load(), int(outcomes.size()));
    const JsonFileWriter::Report report = writer.takeReport();
    QCOMPARE(report.failed, failed);
    QCOMPARE(report.succeeded, succeeded);
    QCOMPARE(report.written.has_value(), onDisk != 0);
    if (onDisk != 0) {
        QCOMPARE(fileRoot(m_path), numbered(onDisk));
        QVERIFY(*report.written == stamp);
    } else {
        QVERIFY(!QFile::exists(m_path));
    }
}

void TestJsonFileWriter::finishesTheWaitingRootWhenDestroyed()
{
    ScriptedDisk disk;
    auto writer = std::make_unique<JsonFileWriter>(
        m_path, [] {}, disk.write());
    disk.hold();
    writer->write(numbered(1));
    QVERIFY(disk.waitUntilHeld());
    writer->write(numbered(2));
    disk.release();
    writer.reset();

    QCOMPARE(disk.written(), (QList<int> {1, 2}));
    QCOMPARE(fileRoot(m_path), numbered(2));
}

ZELMORA_TEST_MAIN(TestJsonFileWriter)
#include "tst_jsonfilewriter.moc"
