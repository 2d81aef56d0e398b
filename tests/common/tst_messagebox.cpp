/*
 * Checks that showWarning and showInformation open a modal message box with the given parent,
 * title, text and icon, show a single OK button and return Ok. A zero-delay timer queued before
 * the blocking call fires inside the box's own event loop. It copies what the box shows into a
 * ShownBox and presses OK, so the call returns and the copied values can be compared afterwards.
 */
#include "common/messagebox.h"
#include "tests/support/testenvironment.h"

#include <QAbstractButton>
#include <QTimer>

namespace {

// What the timer saw of the box while it was open.
struct ShownBox
{
    // Stays false when no message box was the active modal widget as the timer fired; the other
    // fields then keep their defaults.
    bool seen = false;
    bool modal = false;
    QWidget* parent = nullptr;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Counts every button, standard or not, so an extra custom button shows up here even when
    // standardButtons holds only Ok.
    qsizetype buttonCount = 0;
};

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void showsModalBoxWithOneOkButton_data();
    void showsModalBoxWithOneOkButton();
};

void TestMessageBox::showsModalBoxWithOneOkButton_data()
{
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<bool>("withParent");

    QTest::newRow("information") << QMessageBox::Information << false;
    QTest::newRow("information over a window") << QMessageBox::Information << true;
    QTest::newRow("warning") << QMessageBox::Warning << false;
    QTest::newRow("warning over a window") << QMessageBox::Warning << true;
}

void TestMessageBox::showsModalBoxWithOneOkButton()
{
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(bool, withParent);

    QWidget window;
    // The data row decides whether the box gets a window as parent or none at all.
    QWidget* const parent = withParent ? &window : nullptr;
    const QString title = QStringLiteral("Open Failed");
    const QString text = QStringLiteral("The file \"a b.djvu\" could not be opened.");

    ShownBox shown;
    QTimer::singleShot(0, this, [&shown] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        shown.seen = true;
        shown.modal = box->isModal();
        shown.parent = box->parentWidget();
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.icon = box->icon();
        shown.buttons = box->standardButtons();
        shown.buttonCount = box->buttons().size();
        // Without an OK button the box is rejected instead, so the call still returns and the test
        // fails on its comparisons rather than hanging.
        if (QAbstractButton* const ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    });

    const QMessageBox::StandardButton result = icon == QMessageBox::Warning
        ? showWarning(parent, title, text)
        : showInformation(parent, title, text);

    QVERIFY(shown.seen);
    QVERIFY(shown.modal);
    QCOMPARE(shown.parent, parent);
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.icon, icon);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(shown.buttonCount, 1);
    QCOMPARE(result, QMessageBox::Ok);
}

ZELMORA_TEST_MAIN(TestMessageBox)

#include "tst_messagebox.moc"
