/*
 * Tests the jump history's back and forward walk over plain page numbers and over recorded
 * positions, in both of its modes for a new jump made after going back. Each test builds its
 * history through record, which stores the place being left, and then jumps by passing the current
 * place, which the history keeps on the opposite side. The optional result is empty when the side
 * it asks has nothing.
 */
#include "tests/support/testenvironment.h"
#include "viewer/jumphistory.h"

using namespace zelmora;

using PageHistory = JumpHistory<int>;

// Registers the mode enum with Qt's meta-type system, which QTest::addColumn needs for a data
// column of this type.
Q_DECLARE_METATYPE(PageHistory::NewJump)

namespace {

// Jumps from page 1 to 2, 3 and 4, so that the view stands on page 4.
PageHistory walkedHistory(PageHistory::NewJump newJump)
{
    // After three records the backward side holds 1, 2 and 3, and the forward side is empty.
    PageHistory history(newJump);
    for (int page = 1; page <= 3; ++page) {
        history.record(page);
    }
    return history;
}

} // namespace

class TestJumpHistory : public QObject
{
    Q_OBJECT

private slots:
    void walksBackAndForth_data();
    void walksBackAndForth();
    void newJumpAfterGoingBack_data();
    void newJumpAfterGoingBack();
    void emptySideChangesNothing();
    void clearForgetsBothSides();
    void positionsComeBackAsRecorded();

private:
    static void addNewJumpColumn();
};

void TestJumpHistory::addNewJumpColumn()
{
    QTest::addColumn<PageHistory::NewJump>("newJump");
}

void TestJumpHistory::walksBackAndForth_data()
{
    addNewJumpColumn();
    QTest::newRow("forgets the future") << PageHistory::NewJump::ForgetsFuture;
    QTest::newRow("keeps the future") << PageHistory::NewJump::KeepsFuture;
}

void TestJumpHistory::walksBackAndForth()
{
    QFETCH(PageHistory::NewJump, newJump);

    PageHistory history = walkedHistory(newJump);
    QVERIFY(history.canJumpBackward());
    QVERIFY(!history.canJumpForward());

    // Each backward step hands the current page to the forward side: from 4 the steps give 3, 2
    // and 1, and the forward steps then give 2, 3 and 4 again.
    int current = 4;
    for (const int expected : {3, 2, 1}) {
        const std::optional<int> page = history.jumpBackward(current);
        QVERIFY(page);
        QCOMPARE(*page, expected);
        current = *page;
        QVERIFY(history.canJumpForward());
    }
    QVERIFY(!history.canJumpBackward());

    for (const int expected : {2, 3, 4}) {
        const std::optional<int> page = history.jumpForward(current);
        QVERIFY(page);
        QCOMPARE(*page, expected);
        current = *page;
        QVERIFY(history.canJumpBackward());
    }
    QVERIFY(!history.canJumpForward());
    QCOMPARE(history.jumpBackward(current), std::optional<int>(3));
}

void TestJumpHistory::newJumpAfterGoingBack_data()
{
    addNewJumpColumn();
    QTest::addColumn<QList<int>>("forward");

    // Back from 4 to 2, then a jump from 2 to 7: the pages ahead of 2 were 3 and 4.
    QTest::newRow("forgets the future") << PageHistory::NewJump::ForgetsFuture << QList<int> {};
    QTest::newRow("keeps the future") << PageHistory::NewJump::KeepsFuture << QList<int> {3, 4};
}

void TestJumpHistory::newJumpAfterGoingBack()
{
    QFETCH(PageHistory::NewJump, newJump);
    QFETCH(QList<int>, forward);

    PageHistory history = walkedHistory(newJump);
    // Going back from 4 and then from 3 leaves 3 and 4 on the forward side; recording 2 then
    // stands for leaving page 2 for page 7.
    QCOMPARE(history.jumpBackward(4), std::optional<int>(3));
    QCOMPARE(history.jumpBackward(3), std::optional<int>(2));
    history.record(2);

    QCOMPARE(history.canJumpForward(), !forward.isEmpty());
    QList<int> reached;
    int current = 7;
    // The loop ends at the first empty result; with the future kept it steps 7→3 and 3→4, putting
    // 7 and 3 on the backward side, so the step back from 4 gives 3.
    while (const std::optional<int> page = history.jumpForward(current)) {
        reached.append(*page);
        current = *page;
    }
    QCOMPARE(reached, forward);
    // Whatever came ahead, the way back runs through the page the new jump left.
    QCOMPARE(history.jumpBackward(current), std::optional<int>(forward.isEmpty() ? 2 : 3));
}

void TestJumpHistory::emptySideChangesNothing()
{
    PageHistory history(PageHistory::NewJump::ForgetsFuture);
    QCOMPARE(history.jumpBackward(5), std::nullopt);
    QCOMPARE(history.jumpForward(5), std::nullopt);
    QVERIFY(!history.canJumpBackward());
    QVERIFY(!history.canJumpForward());

    // Going back to the start leaves nothing behind that a further step would keep.
    history.record(1);
    // A failed step back from 1 stores nothing, so the forward side holds only 2 and one forward
    // step empties it.
    QCOMPARE(history.jumpBackward(2), std::optional<int>(1));
    QCOMPARE(history.jumpBackward(1), std::nullopt);
    QCOMPARE(history.jumpForward(1), std::optional<int>(2));
    QCOMPARE(history.jumpForward(2), std::nullopt);
    QCOMPARE(history.jumpBackward(2), std::optional<int>(1));
    QCOMPARE(history.jumpBackward(1), std::nullopt);
}

void TestJumpHistory::clearForgetsBothSides()
{
    PageHistory history = walkedHistory(PageHistory::NewJump::KeepsFuture);
    // Stepping back from 4 leaves 1 and 2 behind and 4 ahead, so both sides hold entries before
    // clear.
    QVERIFY(history.jumpBackward(4));
    QVERIFY(history.canJumpBackward() && history.canJumpForward());

    history.clear();
    QVERIFY(!history.canJumpBackward());
    QVERIFY(!history.canJumpForward());
    QCOMPARE(history.jumpBackward(3), std::nullopt);
}

void TestJumpHistory::positionsComeBackAsRecorded()
{
    JumpHistory<HistoryEntry> history(JumpHistory<HistoryEntry>::NewJump::ForgetsFuture);
    // Whole entries, the page and both fractions, must come back unchanged in either direction.
    history.record({2, 0.25, 0.5});

    const std::optional<HistoryEntry> back = history.jumpBackward({5, 0.125, 0.75});
    QVERIFY(back);
    QCOMPARE(back->page, 2);
    QCOMPARE(back->left, 0.25);
    QCOMPARE(back->top, 0.5);

    const std::optional<HistoryEntry> forward = history.jumpForward(*back);
    QVERIFY(forward);
    QCOMPARE(forward->page, 5);
    QCOMPARE(forward->left, 0.125);
    QCOMPARE(forward->top, 0.75);
}

ZELMORA_TEST_MAIN(TestJumpHistory)

#include "tst_jumphistory.moc"
