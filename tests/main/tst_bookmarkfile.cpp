#include "main/bookmarkfile.h"
#include "tests/main/scripteddisk.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"

#include <memory>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace zelmora::Test;

namespace {

QJsonObject numbered(int number)
{
    return QJsonObject {{QStringLiteral("n"), number}};
}

} // namespace

// The bookmarks file's writes over a disk that the test holds and fails: when the user is told
// that bookmarks cannot be saved, and the newest root written once more at the end after a write
// that failed. The end is the file's destruction here; the end of the event loop runs the same
// steps (tst_bookmarkstore).
class TestBookmarkFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void tellsAFailureOnlyWhileTheNewestWriteFails_data();
    void tellsAFailureOnlyWhileTheNewestWriteFails();
    void writesTheNewestRootOnceMoreAtTheEnd_data();
    void writesTheNewestRootOnceMoreAtTheEnd();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

void TestBookmarkFile::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_path = m_folder->filePath(QStringLiteral("Config_bookmarks.json"));
}

void TestBookmarkFile::tellsAFailureOnlyWhileTheNewestWriteFails_data()
{
    QTest::addColumn<QList<bool>>("outcomes");
    // The report of the first write is handled while the second is being written.
    QTest::addColumn<bool>("reportBetween");
    QTest::addColumn<int>("boxes");

    QTest::newRow("a failure, then a success, before the report")
        << QList<bool> {false, true} << false << 0;
    QTest::newRow("a failure reported while a success is written")
        << QList<bool> {false, true} << true << 0;
    QTest::newRow("a success, then a failure") << QList<bool> {true, false} << false << 1;
    QTest::newRow("a success reported while a failure is written")
        << QList<bool> {true, false} << true << 1;
    // Told once, not at every failure.
    QTest::newRow("two failures") << QList<bool> {false, false} << true << 1;
}

void TestBookmarkFile::tellsAFailureOnlyWhileTheNewestWriteFails()
{
    QFETCH(QList<bool>, outcomes);
    QFETCH(bool, reportBetween);
    QFETCH(int, boxes);

    ScriptedDisk disk;
    disk.setOutcomes(outcomes);
    const MessageBoxCloser closer;
    BookmarkFile file(m_path, disk.write());
    disk.hold(1);
    file.save(numbered(1));
    QVERIFY(disk.waitUntilHeld(1));
    file.save(numbered(2));
    if (reportBetween) {
        disk.hold(2);
    }
    disk.release(1);
    if (reportBetween) {
        QVERIFY(disk.waitUntilHeld(2));
        QCoreApplication::processEvents();
        disk.release(2);
    }
    file.waitUntilWritten();
    QCoreApplication::processEvents();

    QCOMPARE(disk.written(), (QList<int> {1, 2}));
    QCOMPARE(closer.texts().size(), boxes);
    if (boxes > 0) {
        QVERIFY2(closer.texts().first().contains(m_path), qPrintable(closer.texts().first()));
    }
}

void TestBookmarkFile::writesTheNewestRootOnceMoreAtTheEnd_data()
{
    QTest::addColumn<int>("saves");
    QTest::addColumn<QList<bool>>("outcomes");
    // The roots that reached the disk, failed writes included, in order.
    QTest::addColumn<QList<int>>("written");
    // The root in the file at the end; 0 for no file.
    QTest::addColumn<int>("onDisk");

    QTest::newRow("the last write failed")
        << 1 << QList<bool> {false, true} << QList<int> {1, 1} << 1;
    QTest::newRow("the write fails again at the end")
        << 1 << QList<bool> {false, false} << QList<int> {1, 1} << 0;
    QTest::newRow("the last write succeeded") << 1 << QList<bool> {true} << QList<int> {1} << 1;
    QTest::newRow("an earlier write failed")
        << 2 << QList<bool> {false, true} << QList<int> {1, 2} << 2;
}

void TestBookmarkFile::writesTheNewestRootOnceMoreAtTheEnd()
{
    QFETCH(int, saves);
    QFETCH(QList<bool>, outcomes);
    QFETCH(QList<int>, written);
    QFETCH(int, onDisk);

    ScriptedDisk disk;
    disk.setOutcomes(outcomes);
    const MessageBoxCloser closer;
    auto file = std::make_unique<BookmarkFile>(m_path, disk.write());
    for (int number = 1; number <= saves; ++number) {
        file->save(numbered(number));
        file->waitUntilWritten();
    }

    // Only what fails at the end is logged then, without the notice's full stop.
    const QString atTheEnd = QStringLiteral("Bookmarks cannot be saved to %1").arg(m_path);
    if (onDisk == 0) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(atTheEnd));
    } else {
        QTest::failOnWarning(
            QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(atTheEnd))));
    }
    const int boxesBefore = int(closer.texts().size());
    file.reset();

    QCOMPARE(disk.written(), written);
    QCOMPARE(QJsonDocument::fromJson(readFile(m_path)).object(),
             onDisk == 0 ? QJsonObject() : numbered(onDisk));
    // The end shows no box: nobody may be there to see it.
    QCOMPARE(closer.texts().size(), boxesBefore);
}

ZELMORA_TEST_MAIN(TestBookmarkFile)
#include "tst_bookmarkfile.moc"
