#include "tests/support/testenvironment.h"
#include "viewer/model/pdf/idletrim.h"

#include <atomic>
#include <chrono>

#include <QTest>

using zelmora::Model::IdleTrim;

// Trims are counted, never timed: a quiet spell that a loaded machine stretches only delays them.
class TestIdleTrim : public QObject
{
    Q_OBJECT

private slots:
    void trimsOnceTheLastWorkHasEnded();
    void memoryLetGoTrimsAtOnceOnlyAfterAQuietSpell();
    void closingADocumentAsksForATrim();
};

namespace {

// Only against a hang.
constexpr int watchdogMs = 120000;
constexpr std::chrono::milliseconds shortQuiet {50};
// Longer than any stall of a test machine between two statements.
constexpr std::chrono::milliseconds longQuiet {600000};

} // namespace

// Work that overlaps keeps the trim off until the last of it ends, however long it runs.
void TestIdleTrim::trimsOnceTheLastWorkHasEnded()
{
    std::atomic<int> trims {0};
    IdleTrim trim(shortQuiet, [&trims] { ++trims; });
    trim.workBegins();
    trim.workBegins();
    trim.workEnds();
    // The quiet spell after the first end passes while the other work runs.
    QTest::qWait(int(10 * shortQuiet.count()));
    trim.memoryLetGo();
    QCOMPARE(trims.load(), 0);

    trim.workEnds();
    QTRY_COMPARE_WITH_TIMEOUT(trims.load(), 1, watchdogMs);
    QTest::qWait(int(10 * shortQuiet.count()));
    QCOMPARE(trims.load(), 1);
    QCOMPARE(trim.trimCount(), 1);
}

// A pool lets go of its instances after its own quiet spell: that memory goes back at once when
// nothing has been read anywhere for the spell, and otherwise with the trim that the last read
// asked for.
void TestIdleTrim::memoryLetGoTrimsAtOnceOnlyAfterAQuietSpell()
{
    std::atomic<int> trims {0};
    IdleTrim quickly(shortQuiet, [&trims] { ++trims; });
    quickly.workBegins();
    quickly.workEnds();
    QTRY_COMPARE_WITH_TIMEOUT(trims.load(), 1, watchdogMs);
    quickly.memoryLetGo();
    QCOMPARE(trims.load(), 2);

    std::atomic<int> slowTrims {0};
    IdleTrim slowly(longQuiet, [&slowTrims] { ++slowTrims; });
    slowly.memoryLetGo();
    QCOMPARE(slowTrims.load(), 1);
    slowly.workBegins();
    slowly.workEnds();
    slowly.memoryLetGo();
    QCOMPARE(slowTrims.load(), 1);
}

void TestIdleTrim::closingADocumentAsksForATrim()
{
    std::atomic<int> trims {0};
    IdleTrim trim(shortQuiet, [&trims] { ++trims; });
    trim.memoryFreed();
    QTRY_COMPARE_WITH_TIMEOUT(trims.load(), 1, watchdogMs);
}

ZELMORA_TEST_MAIN(TestIdleTrim)
#include "tst_idletrim.moc"
