/*
 * Drives JsonFileWriter through the write function of a ScriptedDisk, on which the test can hold a
 * numbered write until it releases it, script which writes fail, and read back which roots reached
 * the disk in order. Each root is a one-field object carrying a number, so the disk's record and
 * the file's content can be compared with the number sent. takeReport returns what happened since
 * the previous take, so the order of takes and waits decides the counts each test expects.
 */
#include "main/filestamp.h"
#include "main/jsonfilewriter.h"
#include "tests/main/scripteddisk.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <atomic>
#include <chrono>
#include <memory>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using zelmora::Test::ScriptedDisk;

// The background writer of the bookmarks file, over a disk that the test holds and fails at will:
// the order of the writes, the newest of the roots that wait, what a report says, and the end.
class TestJsonFileWriter : public QObject
{
    Q_OBJECT

private slots:
    // A new temporary folder for each test, so the store file does not exist until a write makes
    // it; the failure-only rows rely on that.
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

// Upper bound on each wait for the writer, so a write that never finishes fails the test instead
// of hanging it.
constexpr std::chrono::minutes watchdog = ScriptedDisk::watchdog;

QJsonObject numbered(int number)
{
    return QJsonObject {{QStringLiteral("n"), number}};
}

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

    // Holding write 1 on the disk keeps the writer busy while more roots arrive.
    disk.hold(1);
    writer.write(numbered(1));
    QVERIFY(disk.waitUntilHeld(1));
    QVERIFY(writer.busy());
    // Only the newest of the roots asked for while a write runs needs the disk.
    writer.write(numbered(2));
    writer.write(numbered(3));
    writer.write(numbered(4));
    QVERIFY(writer.busy());
    // The second write waits inside until the report taken after the first has been read.
    disk.hold(2);
    disk.release(1);
    QVERIFY(disk.waitUntilHeld(2));
    // Taken while write 4 is held: one write finished and succeeded, and another still waits, so
    // pending is set.
    const JsonFileWriter::Report first = writer.takeReport();
    QCOMPARE(first.finished, 1);
    QVERIFY(first.succeeded);
    QVERIFY(first.pending);
    disk.release(2);
    QVERIFY(writer.waitUntilWritten(watchdog));

    QVERIFY(!writer.busy());
    // Roots 2 and 3 were replaced before the disk was free and never written; the finished
    // callback ran once for each write that reached the disk.
    QCOMPARE(disk.written(), (QList<int> {1, 4}));
    QCOMPARE(finished.load(), 2);
    QCOMPARE(fileRoot(m_path), numbered(4));
    // Counts only what came after the first take; written carries the stamp of the file as it now
    // stands.
    const JsonFileWriter::Report report = writer.takeReport();
    QCOMPARE(report.finished, 1);
    QVERIFY(report.succeeded);
    QVERIFY(!report.pending);
    QVERIFY(report.written.has_value());
    QVERIFY(*report.written == FileStamp::of(m_path));
    // A take with nothing new in between reports no finished write, nothing pending and no stamp.
    const JsonFileWriter::Report none = writer.takeReport();
    QCOMPARE(none.finished, 0);
    QVERIFY(!none.pending);
    QVERIFY(!none.written.has_value());
}

void TestJsonFileWriter::reportsWhatTheWritesCameTo_data()
{
    QTest::addColumn<QList<bool>>("outcomes");
    QTest::addColumn<bool>("succeeded");
    // The number of the last root written successfully; 0 for none.
    QTest::addColumn<int>("onDisk");

    // succeeded follows the last write alone, while the stamp belongs to the last write that
    // worked, however many failed after it.
    QTest::newRow("a success") << QList<bool> {true} << true << 1;
    QTest::newRow("a failure") << QList<bool> {false} << false << 0;
    QTest::newRow("a failure, then a success") << QList<bool> {false, true} << true << 2;
    QTest::newRow("a success, then a failure") << QList<bool> {true, false} << false << 1;
    QTest::newRow("failures only") << QList<bool> {false, false, false} << false << 0;
}

void TestJsonFileWriter::reportsWhatTheWritesCameTo()
{
    QFETCH(QList<bool>, outcomes);
    QFETCH(bool, succeeded);
    QFETCH(int, onDisk);

    ScriptedDisk disk;
    disk.setOutcomes(outcomes);
    std::atomic<int> finished {0};
    JsonFileWriter writer(
        m_path, [&finished] { ++finished; }, disk.write());
    // Read right after the write that the row names as the last success, then compared with the
    // report's stamp once every write is done.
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
    QCOMPARE(report.finished, int(outcomes.size()));
    QCOMPARE(report.succeeded, succeeded);
    QVERIFY(!report.pending);
    QCOMPARE(report.written.has_value(), onDisk != 0);
    if (onDisk != 0) {
        QCOMPARE(fileRoot(m_path), numbered(onDisk));
        QVERIFY(*report.written == stamp);
    } else {
        // With no success, no file is left behind at all.
        QVERIFY(!QFile::exists(m_path));
    }
}

// Write 2 is still waiting when the writer is destroyed; by the time reset returns it is on disk
// too, as the checks that follow show.
void TestJsonFileWriter::finishesTheWaitingRootWhenDestroyed()
{
    ScriptedDisk disk;
    auto writer = std::make_unique<JsonFileWriter>(
        m_path, [] {}, disk.write());
    disk.hold(1);
    writer->write(numbered(1));
    QVERIFY(disk.waitUntilHeld(1));
    writer->write(numbered(2));
    disk.release(1);
    writer.reset();

    QCOMPARE(disk.written(), (QList<int> {1, 2}));
    QCOMPARE(fileRoot(m_path), numbered(2));
}

ZELMORA_TEST_MAIN(TestJsonFileWriter)
#include "tst_jsonfilewriter.moc"
