/*
 * Tests for the viewer's line-edit widgets. A click selects the whole text of a LineEdit,
 * including the ones inside ComboBox and SpinBox. SpinBox and ProgressLineEdit report Return and
 * Enter, and ProgressLineEdit passes on the held modifiers. ProgressLineEdit tints a left strip of
 * its face in proportion to its progress. SearchLineEdit emits searchInitiated with the text and a
 * flag in three ways: once its single-shot pause timer fires, at once on Return, or on a later
 * event-loop turn after startSearch. Each test builds its own widgets, so no state passes between
 * tests.
 */
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "viewer/widgets/combobox.h"
#include "viewer/widgets/lineedit.h"
#include "viewer/widgets/progresslineedit.h"
#include "viewer/widgets/searchlineedit.h"
#include "viewer/widgets/spinbox.h"

#include <QSignalSpy>
#include <QTimer>

using namespace zelmora;

class TestLineEdits : public QObject
{
    Q_OBJECT

private slots:
    void clickSelectsAll();

    void spinBoxReportsReturn();

    void progressLineEditReportsReturn_data();
    void progressLineEditReportsReturn();

    void progressFillsLeftPart_data();
    void progressFillsLeftPart();

    void searchStartsAfterPause();
    void returnSearchesAtOnce();
    void returnModifiers_data();
    void returnModifiers();
    void startSearchWaitsForEventLoop();
    void timerSlots();
};

namespace {

// The pause timer is reached as the edit's QTimer child. findChild returns the first one it finds,
// or null when there is none, which searchStartsAfterPause checks before using it.
QTimer* searchTimer(const SearchLineEdit& lineEdit)
{
    return lineEdit.findChild<QTimer*>();
}

} // namespace

void TestLineEdits::clickSelectsAll()
{
    LineEdit lineEdit;
    lineEdit.setText("hello world");
    lineEdit.resize(200, 30);
    // The click at x = 5 only places the cursor in a plain edit, so a selection of the whole text
    // shows that the click selected all.
    QTest::mouseClick(&lineEdit, Qt::LeftButton, {}, QPoint(5, 15));
    QCOMPARE(lineEdit.selectedText(), QString("hello world"));

    ComboBox comboBox;
    QVERIFY(comboBox.isEditable());
    // qobject_cast yields null unless the combo box's editor is a LineEdit, so the check below
    // proves the combo box uses the same editor class and so the same click behaviour.
    auto* const comboLineEdit = qobject_cast<LineEdit*>(comboBox.lineEdit());
    QVERIFY(comboLineEdit != nullptr);
    comboBox.setEditText("some text");
    QTest::mouseClick(comboLineEdit, Qt::LeftButton, {}, QPoint(3, 5));
    QCOMPARE(comboLineEdit->selectedText(), QString("some text"));

    SpinBox spinBox;
    spinBox.setRange(0, 1000);
    spinBox.setValue(123);
    // The spin box's inner editor is found the same way, as a LineEdit child.
    auto* const spinLineEdit = spinBox.findChild<LineEdit*>();
    QVERIFY(spinLineEdit != nullptr);
    QTest::mouseClick(spinLineEdit, Qt::LeftButton, {}, QPoint(3, 5));
    QCOMPARE(spinLineEdit->selectedText(), QString("123"));
}

void TestLineEdits::spinBoxReportsReturn()
{
    SpinBox spinBox;
    QSignalSpy spy(&spinBox, &SpinBox::returnPressed);

    QTest::keyClick(&spinBox, Qt::Key_5);
    QCOMPARE(spy.count(), 0);

    // Return from the main keys and Enter from the keypad each count once. The final value of 5
    // shows that neither key reverted the digit typed before.
    QTest::keyClick(&spinBox, Qt::Key_Return);
    QTest::keyClick(&spinBox, Qt::Key_Enter);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spinBox.value(), 5);
}

void TestLineEdits::progressLineEditReportsReturn_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("count");

    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers() << 1;
    QTest::newRow("Enter") << Qt::Key_Enter << Qt::KeyboardModifiers() << 1;
    // Modifiers don't suppress the signal: Shift and Ctrl+Alt still give one emission, and the
    // signal carries them along.
    QTest::newRow("Shift+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << 1;
    QTest::newRow("Ctrl+Alt+Enter")
        << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << 1;
    QTest::newRow("letter") << Qt::Key_A << Qt::KeyboardModifiers() << 0;
}

void TestLineEdits::progressLineEditReportsReturn()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, count);

    ProgressLineEdit lineEdit;
    // returnPressed is overloaded, so qOverload picks the one that carries the keyboard modifiers.
    QSignalSpy spy(&lineEdit, qOverload<Qt::KeyboardModifiers>(&ProgressLineEdit::returnPressed));

    QTest::keyClick(&lineEdit, key, modifiers);

    QCOMPARE(spy.count(), count);
    if (count > 0) {
        // The first argument of the only emission must equal the modifiers that were held.
        QCOMPARE(spy.at(0).at(0).value<Qt::KeyboardModifiers>(), modifiers);
    }
}

void TestLineEdits::progressFillsLeftPart_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("filledWidth");

    // The filled width is progress percent of the 200 columns, truncated; for example, 33 percent
    // of 200 gives 66 columns.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("50") << 50 << 100;
    QTest::newRow("33") << 33 << 66;
    QTest::newRow("100") << 100 << 200;
}

void TestLineEdits::progressFillsLeftPart()
{
    QFETCH(int, progress);
    QFETCH(int, filledWidth);

    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(60, 120, 240));

    // Both edits share palette and size and differ only in progress, so each column of the plain
    // edit serves as the unfilled reference for the same column of the other.
    ProgressLineEdit plain;
    ProgressLineEdit progressing;
    for (ProgressLineEdit* const lineEdit : {&plain, &progressing}) {
        lineEdit->setPalette(palette);
        lineEdit->resize(200, 30);
    }
    progressing.setProgress(progress);

    const QImage before = plain.grab().toImage();
    const QImage after = progressing.grab().toImage();
    QCOMPARE(after.width(), 200);

    const QColor highlight = palette.color(QPalette::Highlight);
    for (int x = 0; x < 200; ++x) {
        const QColor base = before.pixelColor(x, 15);
        QColor expected = base;
        // The filled part is expected to be a multiply blend of base and highlight per channel. On
        // white (255, 255, 255) with highlight (60, 120, 240) that gives (60, 120, 240); a darker
        // base pixel gives a darker result. A difference of one per channel is allowed for
        // rounding, and row 15 is the middle of the 30-pixel height.
        if (x < filledWidth) {
            expected
                = QColor(base.red() * highlight.red() / 255, base.green() * highlight.green() / 255,
                         base.blue() * highlight.blue() / 255);
        }

        const QColor actual = after.pixelColor(x, 15);
        QVERIFY2(
            qAbs(actual.red() - expected.red()) <= 1 && qAbs(actual.green() - expected.green()) <= 1
                && qAbs(actual.blue() - expected.blue()) <= 1,
            qPrintable(
                QString("column %1: %2 instead of %3").arg(x).arg(actual.name(), expected.name())));
    }
}

void TestLineEdits::searchStartsAfterPause()
{
    SearchLineEdit lineEdit;
    QSignalSpy spy(&lineEdit, &SearchLineEdit::searchInitiated);

    QTest::keyClicks(&lineEdit, "needle");

    // Typing starts the single-shot timer with a 2000 ms pause instead of emitting at once.
    const QTimer* const timer = searchTimer(lineEdit);
    QVERIFY(timer != nullptr);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 2000);

    // Nothing before the timer fires; the search starts once it has.
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(zelmora::Test::tryTimeoutMs));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("needle"));
    // The second argument, the flag, is false for a search started by the pause.
    QCOMPARE(spy.at(0).at(1).toBool(), false);
    QVERIFY(!timer->isActive());
}

void TestLineEdits::returnSearchesAtOnce()
{
    SearchLineEdit lineEdit;
    QSignalSpy spy(&lineEdit, &SearchLineEdit::searchInitiated);

    QTest::keyClicks(&lineEdit, "needle");
    // Return emits synchronously: the count is checked right after the key, without waiting.
    QTest::keyClick(&lineEdit, Qt::Key_Return);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("needle"));
    QCOMPARE(spy.at(0).at(1).toBool(), false);
    // The pending search after the pause is cancelled.
    QVERIFY(!searchTimer(lineEdit)->isActive());
}

void TestLineEdits::returnModifiers_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("modified");

    // In these rows the flag is set only when Shift is the sole modifier; adding Ctrl clears it
    // again.
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers() << false;
    QTest::newRow("Shift+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << true;
    QTest::newRow("Shift+Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << true;
    QTest::newRow("Ctrl+Shift+Return")
        << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
        << false;
    QTest::newRow("Ctrl+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier)
                                 << false;
}

void TestLineEdits::returnModifiers()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, modified);

    SearchLineEdit lineEdit;
    // The text is set before the spy exists, and Return alone starts the search, with no typing
    // needed.
    lineEdit.setText("needle");
    QSignalSpy spy(&lineEdit, &SearchLineEdit::searchInitiated);

    QTest::keyClick(&lineEdit, key, modifiers);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("needle"));
    QCOMPARE(spy.at(0).at(1).toBool(), modified);
}

void TestLineEdits::startSearchWaitsForEventLoop()
{
    SearchLineEdit lineEdit;
    lineEdit.setText("needle");
    QSignalSpy spy(&lineEdit, &SearchLineEdit::searchInitiated);

    // startSearch does not emit during the call: the count is still zero, and the signal only
    // arrives once spy.wait lets the event loop run.
    lineEdit.startSearch();
    QCOMPARE(spy.count(), 0);

    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toBool(), false);
}

void TestLineEdits::timerSlots()
{
    SearchLineEdit lineEdit;
    QTimer* const timer = searchTimer(lineEdit);
    QSignalSpy spy(&lineEdit, &SearchLineEdit::searchInitiated);

    // Setting the text programmatically is not an edit and schedules nothing.
    lineEdit.setText("needle");
    QVERIFY(!timer->isActive());

    // startTimer and stopTimer drive the same timer that typing starts, and stopping it emits
    // nothing.
    lineEdit.startTimer();
    QVERIFY(timer->isActive());
    lineEdit.stopTimer();
    QVERIFY(!timer->isActive());
    QCOMPARE(spy.count(), 0);
}

ZELMORA_TEST_MAIN(TestLineEdits)
#include "tst_lineedits.moc"
