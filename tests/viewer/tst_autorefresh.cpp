/*
 * Exercises AutoRefresh against real files in a temporary folder. Changes on disk must yield one
 * reloadWanted per burst and a removal one fileRemoved. check must report the file's state at
 * once, and a hold must postpone the report until release. Each test creates its log after
 * setFile, so anything that setting the file emits goes unrecorded. init gives every test
 * function, and every data row, a file named after the function and freshly replaced with known
 * contents.
 */
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/signallog.h"
#include "viewer/autorefresh.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Passed to each AutoRefresh as its delay; quiet periods wait 3 * delay, 150 with this value, for
// any further signal to show up.
constexpr int delay = 50;

// The entries SignalLog makes for these two signals, which carry no arguments.
const QString reloadWanted = QStringLiteral("reloadWanted()");
const QString fileRemoved = QStringLiteral("fileRemoved()");

// Writes the file in place in a few pieces, each a change that the watcher can report.
bool rewriteInPieces(const QString& path, int pieces)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    for (int piece = 0; piece < pieces; ++piece) {
        // Each piece is 64 bytes of its own letter, 'a' then 'b' and so on, flushed before the
        // next, so each reaches the file as a separate write.
        if (file.write(QByteArray(64, 'a' + char(piece))) < 0 || !file.flush()) {
            return false;
        }
    }
    return true;
}

// Replaces the file as saving programs do: a new file renamed over the old one.
bool replace(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    // && stops at the first failure, so commit only runs once the whole contents were written.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size()
        && file.commit();
}

// How checkLooksAtTheFileNow prepares the file before calling check.
enum class FileState { There, Removed, RemovedAndBack, NeverSet };

} // namespace

// Registers FileState so that QTest data columns can hold it.
Q_DECLARE_METATYPE(FileState)

// The watcher and its delay with real files in a temporary folder. Where nothing may come, the
// test waits a few delays.
class TestAutoRefresh : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void burstOfChangesIsLookedAtOnce();
    void removedFileIsReported();
    void checkLooksAtTheFileNow_data();
    void checkLooksAtTheFileNow();
    void onlyTheFileSetIsWatched_data();
    void onlyTheFileSetIsWatched();
    void heldLookWaitsForRelease();

private:
    QTemporaryDir m_directory;
    QString m_path;
};

void TestAutoRefresh::init()
{
    QVERIFY(m_directory.isValid());
    m_path = m_directory.filePath(QStringLiteral("%1.pdf").arg(QTest::currentTestFunction()));
    // Rows of one data-driven function share this name, so a file left by an earlier row is
    // removed first.
    QFile::remove(m_path);
    QVERIFY(replace(m_path, "first"));
}

void TestAutoRefresh::burstOfChangesIsLookedAtOnce()
{
    AutoRefresh refresh(delay);
    refresh.setFile(m_path, true);
    SignalLog log(&refresh, AutoRefresh::staticMetaObject);

    QVERIFY(rewriteInPieces(m_path, 4));
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList {reloadWanted},
                              zelmora::Test::tryTimeoutMs);
    // The quiet wait shows that the remaining writes of the burst were not reported again after
    // the first report.
    QTest::qWait(3 * delay);
    QCOMPARE(log.entries(), QStringList {reloadWanted});

    // A save puts a new file in place; setting the path again, as a view does once it has
    // reloaded, watches that one.
    QVERIFY(replace(m_path, "second"));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("reloadWanted")), 2,
                              zelmora::Test::tryTimeoutMs);
    refresh.setFile(m_path, true);
    QVERIFY(rewriteInPieces(m_path, 2));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("reloadWanted")), 3,
                              zelmora::Test::tryTimeoutMs);
    // Rewrites and replacements of an existing file must never be reported as a removal.
    QCOMPARE(log.count(QStringLiteral("fileRemoved")), 0);
}

void TestAutoRefresh::removedFileIsReported()
{
    AutoRefresh refresh(delay);
    refresh.setFile(m_path, true);
    SignalLog log(&refresh, AutoRefresh::staticMetaObject);

    QVERIFY(QFile::remove(m_path));
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList {fileRemoved},
                              zelmora::Test::tryTimeoutMs);
    QTest::qWait(3 * delay);
    QCOMPARE(log.entries(), QStringList {fileRemoved});
}

void TestAutoRefresh::checkLooksAtTheFileNow_data()
{
    QTest::addColumn<FileState>("state");
    QTest::addColumn<QString>("reported");

    QTest::newRow("there") << FileState::There << reloadWanted;
    QTest::newRow("removed") << FileState::Removed << fileRemoved;
    QTest::newRow("removed and back") << FileState::RemovedAndBack << reloadWanted;
    QTest::newRow("no file set") << FileState::NeverSet << fileRemoved;
}

void TestAutoRefresh::checkLooksAtTheFileNow()
{
    QFETCH(FileState, state);
    QFETCH(QString, reported);

    // Not watched, so that only the check reports.
    AutoRefresh refresh(delay);
    // NeverSet leaves the refresh with no file, which check reports as a removal.
    if (state != FileState::NeverSet) {
        refresh.setFile(m_path, false);
    }
    if (state == FileState::Removed || state == FileState::RemovedAndBack) {
        QVERIFY(QFile::remove(m_path));
    }
    if (state == FileState::RemovedAndBack) {
        QVERIFY(replace(m_path, "back"));
    }
    // Made after the file is prepared, so only what check emits is logged.
    SignalLog log(&refresh, AutoRefresh::staticMetaObject);

    refresh.check();
    // Compared without waiting: check reports synchronously, through the direct connection.
    QCOMPARE(log.entries(), QStringList {reported});
}

void TestAutoRefresh::onlyTheFileSetIsWatched_data()
{
    QTest::addColumn<bool>("watchChanges");
    QTest::addColumn<QString>("otherFile");

    QTest::newRow("not watching") << false << QString();
    QTest::newRow("another file set since") << true << QStringLiteral("other.pdf");
}

void TestAutoRefresh::onlyTheFileSetIsWatched()
{
    QFETCH(bool, watchChanges);
    QFETCH(QString, otherFile);

    AutoRefresh refresh(delay);
    refresh.setFile(m_path, true);
    // One row sets the same path again unwatched; the other watches a different file. Either way,
    // the rewrite of m_path below must go unreported.
    const QString lookedAt = otherFile.isEmpty() ? m_path : m_directory.filePath(otherFile);
    if (!otherFile.isEmpty()) {
        QVERIFY(replace(lookedAt, "other"));
    }
    refresh.setFile(lookedAt, watchChanges);
    QCOMPARE(refresh.filePath(), lookedAt);
    SignalLog log(&refresh, AutoRefresh::staticMetaObject);

    QVERIFY(rewriteInPieces(m_path, 2));
    QTest::qWait(3 * delay);
    QCOMPARE(log.entries(), QStringList());
}

void TestAutoRefresh::heldLookWaitsForRelease()
{
    AutoRefresh refresh(delay);
    refresh.setFile(m_path, true);
    SignalLog log(&refresh, AutoRefresh::staticMetaObject);

    // While held, neither the watcher nor an explicit check may report.
    refresh.setHeld(true);
    QVERIFY(refresh.isHeld());
    QVERIFY(rewriteInPieces(m_path, 2));
    QTest::qWait(3 * delay);
    refresh.check();
    QCOMPARE(log.entries(), QStringList());

    // Releasing delivers the held change once.
    refresh.setHeld(false);
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList {reloadWanted},
                              zelmora::Test::tryTimeoutMs);
    QTest::qWait(3 * delay);
    QCOMPARE(log.entries(), QStringList {reloadWanted});
}

ZELMORA_TEST_MAIN(TestAutoRefresh)

#include "tst_autorefresh.moc"
