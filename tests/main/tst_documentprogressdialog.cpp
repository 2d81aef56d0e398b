/*
 * Exercises DocumentProgressDialog from outside, one fresh dialog per test. Each test checks four
 * things: the shortened title, the progress bar's range and value, the status line, and visibility
 * after cancel, finish and key presses. It also checks where the dialog is placed relative to a
 * parent, a parent's window or the screen, and that a left-button drag moves it. Data-driven cases
 * come in pairs: the `_data` function fills named columns and the test of the same name fetches
 * one row per run.
 */
#include "main/documentprogressdialog.h"
#include "tests/support/testenvironment.h"

#include <memory>

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

// The dialog is driven through its slots, keys and mouse events as the main window and the user
// would; its widgets are found by their object names.
class TestDocumentProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsShortTitlesWholeAndShortensLongOnes_data();
    void showsShortTitlesWholeAndShortensLongOnes();
    void showsProgressInPerMille_data();
    void showsProgressInPerMille();
    void busyBarBecomesDeterminateAgain();
    void statusLineKeepsTheLastNonEmptyDetail_data();
    void statusLineKeepsTheLastNonEmptyDetail();
    void cancelIsRequestedOnceAndTheDialogStays();
    void finishedFillsTheBarAndHides();
    void escapeHidesWithoutCancelling();
    void otherKeysDoNothing_data();
    void otherKeysDoNothing();
    void centresOnTheParentsOwnRectWhenItsWindowIsHidden();
    void centresOnTheParentsVisibleWindow();
    void centresOnTheScreenWithoutParent();
    void leftButtonDragMovesTheDialog();

private:
    // findChild yields nullptr when no child has that name, and every test dereferences the result
    // without a check, so these names must match the ones the dialog gives its widgets.
    static QLabel* titleLabel(const DocumentProgressDialog& dialog)
    {
        return dialog.findChild<QLabel*>(QStringLiteral("titleLabel"));
    }
    static QLabel* statusLabel(const DocumentProgressDialog& dialog)
    {
        return dialog.findChild<QLabel*>(QStringLiteral("statusLabel"));
    }
    static QProgressBar* progressBar(const DocumentProgressDialog& dialog)
    {
        return dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    }
    static QPushButton* cancelButton(const DocumentProgressDialog& dialog)
    {
        return dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    }

    // The local position is mapped from the global one, so the dialog sees the same pair a real
    // pointer would give. `button` is the button that changed and `buttons` the state after the
    // event: a press carries it in both, a move carries NoButton with the held buttons, and a
    // release carries the button with NoButton. sendEvent delivers at once, so a position check
    // can follow directly.
    static void sendMouse(QWidget* target, QEvent::Type type, const QPoint& global,
                          Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global), button,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

namespace {

// Distinct characters, so that a wrong cut shows.
QString numberedTitle(int length)
{
    // Letters cycle a to z and then start again, so numberedTitle(28) is the alphabet followed by
    // "ab". Any wrong cut point therefore gives a different string.
    QString title;
    for (int i = 0; i < length; ++i) {
        title.append(QChar(u'a' + i % 26));
    }
    return title;
}

} // namespace

void TestDocumentProgressDialog::showsShortTitlesWholeAndShortensLongOnes_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    // A null title comes out as empty text rather than as "...".
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("38 characters") << numberedTitle(38) << numberedTitle(38);
    // The limit is 38 characters. One more, and the title becomes its first 34 characters plus
    // "...", 37 in all.
    QTest::newRow("39 characters") << numberedTitle(39) << numberedTitle(34) + "...";
    // However long the title, the shown part stays at 34 characters plus the dots.
    QTest::newRow("80 characters") << numberedTitle(80) << numberedTitle(34) + "...";
    // A character outside the basic plane counts as two.
    QTest::newRow("37 letters and an emoji")
        << numberedTitle(37) + QString::fromUtf8("\xF0\x9F\x98\x80") << numberedTitle(34) + "...";
}

void TestDocumentProgressDialog::showsShortTitlesWholeAndShortensLongOnes()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);

    // The title is set by the constructor alone, with no show() or progress call.
    const DocumentProgressDialog dialog(title);

    QCOMPARE(titleLabel(dialog)->text(), shown);
}

void TestDocumentProgressDialog::showsProgressInPerMille_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("value");

    // 1000 × 1 / 3 = 333.3 gives 333 and 2000 / 3 = 666.7 gives 667, so the value is rounded, not
    // truncated.
    QTest::newRow("1 of 3") << 1 << 3 << false << 333;
    QTest::newRow("2 of 3") << 2 << 3 << false << 667;
    // 1000 / 16 = 62.5 per mille, expected as 63.
    QTest::newRow("half a step rounds up") << 1 << 16 << false << 63;
    QTest::newRow("all") << 5 << 5 << false << 1000;
    // A current value past the total is clamped to 1000, and a negative one to 0.
    QTest::newRow("above the total") << 7 << 5 << false << 1000;
    QTest::newRow("negative") << -2 << 5 << false << 0;
    // Per mille of numbers this large would overflow in integers.
    QTest::newRow("half of a huge total") << 1000000000 << 2000000000 << false << 500;
    // A total of zero or below makes the bar busy: QProgressBar shows a busy indicator when
    // minimum and maximum are both 0. The value is then not compared.
    QTest::newRow("total 0") << 3 << 0 << true << 0;
    QTest::newRow("negative total") << 1 << -1 << true << 0;
}

void TestDocumentProgressDialog::showsProgressInPerMille()
{
    QFETCH(int, current);
    QFETCH(int, total);
    QFETCH(bool, busy);
    QFETCH(int, value);

    DocumentProgressDialog dialog(QStringLiteral("Doc"));
    dialog.onProgress(current, total, QString());

    const QProgressBar* const bar = progressBar(dialog);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), busy ? 0 : 1000);
    if (!busy) {
        QCOMPARE(bar->value(), value);
    }
}

// Before any progress, the bar runs from 0 to 1000 at 0 and shows no percentage text. After a busy
// phase, a valid total brings back the 0–1000 range: 1 of 4 gives 250.
void TestDocumentProgressDialog::busyBarBecomesDeterminateAgain()
{
    DocumentProgressDialog dialog(QStringLiteral("Doc"));
    const QProgressBar* const bar = progressBar(dialog);
    QCOMPARE(bar->maximum(), 1000);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!bar->isTextVisible());

    dialog.onProgress(0, 0, QString());
    QCOMPARE(bar->maximum(), 0);

    dialog.onProgress(1, 4, QString());
    QCOMPARE(bar->maximum(), 1000);
    QCOMPARE(bar->value(), 250);
}

void TestDocumentProgressDialog::statusLineKeepsTheLastNonEmptyDetail_data()
{
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QString>("status");

    // Until a non-empty detail arrives, the status line reads "Preparing...". Empty details never
    // overwrite what is shown.
    QTest::newRow("no progress yet") << QStringList() << "Preparing...";
    QTest::newRow("empty detail") << QStringList {QString()} << "Preparing...";
    QTest::newRow("a detail") << QStringList {"Page 1 of 3"} << "Page 1 of 3";
    QTest::newRow("empty after a detail")
        << QStringList {"Page 1 of 3", QString()} << "Page 1 of 3";
    QTest::newRow("a newer detail") << QStringList {"Page 1 of 3", "Page 2 of 3"} << "Page 2 of 3";
}

void TestDocumentProgressDialog::statusLineKeepsTheLastNonEmptyDetail()
{
    QFETCH(QStringList, details);
    QFETCH(QString, status);

    DocumentProgressDialog dialog(QStringLiteral("Doc"));
    // current counts 1, 2, … against a total of 3, so the bar stays determinate and only the
    // detail strings differ between rows.
    int current = 0;
    for (const QString& detail : details) {
        dialog.onProgress(++current, 3, detail);
    }

    QCOMPARE(statusLabel(dialog)->text(), status);
}

void TestDocumentProgressDialog::cancelIsRequestedOnceAndTheDialogStays()
{
    DocumentProgressDialog dialog(QStringLiteral("Doc"));
    const QSignalSpy cancelled(&dialog, &DocumentProgressDialog::cancelRequested);
    dialog.show();
    // The clicks need a window that is mapped on screen, so the test waits for exposure first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QPushButton* const button = cancelButton(dialog);
    QCOMPARE(button->text(), QStringLiteral("Cancel"));
    // Only the first click emits cancelRequested. It also disables the button, so the second click
    // on the disabled button has no effect. The dialog stays visible afterwards: the click does
    // not hide it.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!button->isEnabled());
    QVERIFY(dialog.isVisible());
}

void TestDocumentProgressDialog::finishedFillsTheBarAndHides()
{
    // Held in a unique_ptr so that the destructor runs at a chosen point, after its expected debug
    // message has been registered.
    auto dialog = std::make_unique<DocumentProgressDialog>(QStringLiteral("Doc"));
    const QSignalSpy cancelled(dialog.get(), &DocumentProgressDialog::cancelRequested);
    dialog->show();
    dialog->onProgress(0, 0, QString());

    // QTest::ignoreMessage fails the test if the message is never printed, so onFinished must log
    // exactly this text.
    QTest::ignoreMessage(QtDebugMsg, "DocumentProgressDialog close");
    // onFinished is called while the bar is busy. It must still leave a full 0–1000 bar at 1000,
    // hide the dialog and disable Cancel, all without emitting cancelRequested.
    dialog->onFinished(false);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(progressBar(*dialog)->maximum(), 1000);
    QCOMPARE(progressBar(*dialog)->value(), 1000);
    QVERIFY(!cancelButton(*dialog)->isEnabled());
    QCOMPARE(cancelled.count(), 0);

    // The destructor logs too. Resetting here keeps that message inside this test function, where
    // the expectation applies.
    QTest::ignoreMessage(QtDebugMsg, "~DocumentProgressDialog");
    dialog.reset();
}

void TestDocumentProgressDialog::escapeHidesWithoutCancelling()
{
    DocumentProgressDialog dialog(QStringLiteral("Doc"));
    const QSignalSpy cancelled(&dialog, &DocumentProgressDialog::cancelRequested);
    const QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Escape takes QDialog's reject path: rejected fires once and the dialog hides. The cancel
    // button stays enabled and cancelRequested is never emitted, so Escape does not count as
    // cancelling.
    QTest::keyClick(&dialog, Qt::Key_Escape);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(cancelled.count(), 0);
    QVERIFY(cancelButton(dialog)->isEnabled());
}

void TestDocumentProgressDialog::otherKeysDoNothing_data()
{
    QTest::addColumn<Qt::Key>("key");

    QTest::newRow("space") << Qt::Key_Space;
    QTest::newRow("return") << Qt::Key_Return;
    QTest::newRow("enter") << Qt::Key_Enter;
}

void TestDocumentProgressDialog::otherKeysDoNothing()
{
    QFETCH(Qt::Key, key);

    DocumentProgressDialog dialog(QStringLiteral("Doc"));
    const QSignalSpy cancelled(&dialog, &DocumentProgressDialog::cancelRequested);
    const QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Neither accept nor reject may run: finished, which QDialog emits for both, must not fire.
    // Space must not click the cancel button either.
    QTest::keyClick(&dialog, key);

    QVERIFY(dialog.isVisible());
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(cancelButton(dialog)->isEnabled());
}

void TestDocumentProgressDialog::centresOnTheParentsOwnRectWhenItsWindowIsHidden()
{
    // The window is never shown, so its geometry is exactly what is set here, with no frame. The
    // parent's rect in global terms is then (100 + 10, 200 + 20, 300, 200).
    QWidget window;
    window.setGeometry(100, 200, 700, 500);
    QWidget parent(&window);
    parent.setGeometry(10, 20, 300, 200);

    const DocumentProgressDialog dialog(QStringLiteral("Doc"), &parent);

    // The dialog has a fixed 380 × 100 size. Its centre must coincide with the centre of the
    // parent's global rect, (110, 220, 300, 200).
    QCOMPARE(dialog.size(), QSize(380, 100));
    QCOMPARE(dialog.geometry().center(), QRect(110, 220, 300, 200).center());
}

void TestDocumentProgressDialog::centresOnTheParentsVisibleWindow()
{
    QWidget window;
    window.setGeometry(50, 60, 700, 500);
    QWidget parent(&window);
    parent.setGeometry(10, 20, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    DocumentProgressDialog dialog(QStringLiteral("Doc"), &parent);

    // With the parent's window visible, the dialog centres on that window's frame geometry, not on
    // the parent widget. It is already placed there at construction and keeps the place once
    // shown.
    QCOMPARE(dialog.geometry().center(), window.frameGeometry().center());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.geometry().center(), window.frameGeometry().center());
}

void TestDocumentProgressDialog::centresOnTheScreenWithoutParent()
{
    const DocumentProgressDialog dialog(QStringLiteral("Doc"));

    // Without a parent, the reference is the primary screen's available geometry, which leaves out
    // areas such as panels.
    QCOMPARE(dialog.geometry().center(),
             QGuiApplication::primaryScreen()->availableGeometry().center());
}

void TestDocumentProgressDialog::leftButtonDragMovesTheDialog()
{
    DocumentProgressDialog dialog(QStringLiteral("Doc"));
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    // The grip lies 40, 30 inside the dialog's 380 × 100 area, so the press lands on the dialog
    // itself.
    const QPoint grip = start + QPoint(40, 30);

    // Another button does not start a drag.
    sendMouse(&dialog, QEvent::MouseButtonPress, grip, Qt::RightButton, Qt::RightButton);
    sendMouse(&dialog, QEvent::MouseMove, grip + QPoint(50, 50), Qt::NoButton, Qt::RightButton);
    QCOMPARE(dialog.pos(), start);
    sendMouse(&dialog, QEvent::MouseButtonRelease, grip + QPoint(50, 50), Qt::RightButton,
              Qt::NoButton);

    sendMouse(&dialog, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&dialog, QEvent::MouseMove, grip + QPoint(30, -20), Qt::NoButton, Qt::LeftButton);
    // The dialog follows the cursor's offset from the press point: a move of (30, −20) and then
    // one of (55, 15) put it at start plus each offset, not at the sum of the two.
    QCOMPARE(dialog.pos(), start + QPoint(30, -20));
    sendMouse(&dialog, QEvent::MouseMove, grip + QPoint(55, 15), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(dialog.pos(), start + QPoint(55, 15));

    sendMouse(&dialog, QEvent::MouseButtonRelease, grip + QPoint(55, 15), Qt::LeftButton,
              Qt::NoButton);
    // After the release, a move with no buttons held moves nothing. The drag ends on release.
    sendMouse(&dialog, QEvent::MouseMove, grip + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.pos(), start + QPoint(55, 15));
}

ZELMORA_TEST_MAIN(TestDocumentProgressDialog)
#include "tst_documentprogressdialog.moc"
