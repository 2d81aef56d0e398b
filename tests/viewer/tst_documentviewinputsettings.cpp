/*
 * Runs input checks on a DocumentView whose shortcut and view settings are written to the user's
 * native settings stores before any view exists, so each view made in init reads the changed
 * values. Each test gets a fresh parent and view, and a recorder on the parent catches the keys
 * the view passes on. The link tests invoke the view's link slot by name and read the outcome from
 * a URL recorder and a message box collector.
 */
#include "tests/support/testenvironment.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/popupanswerer.h"
#include "tests/viewer/viewinputsupport.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QClipboard>
#include <QKeySequence>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>

using namespace zelmora;
using namespace zelmora::Test;

// The input side of the document view with stored settings other than the defaults: J moves
// down and Ctrl+J skips forward in place of Down and Page Down, the right mouse button is the
// zoom modifier of the wheel, and links to URLs may be opened.
class TestDocumentViewInputSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void configuredKeysReplaceTheDefaults_data();
    void configuredKeysReplaceTheDefaults();
    void configuredMoveKeyTurnsAPageThatFits();

    void rightButtonIsTheZoomModifier();
    void rightClickOpensNoMenu();

    void onlyWebAndMailLinksAreOpened_data();
    void onlyWebAndMailLinksAreOpened();

private:
    // Dereferences m_view without a check, so it is only valid between init and cleanup.
    DocumentView& view() { return *m_view; }

    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<QWidget> m_parent;
    DocumentView* m_view = nullptr;
    // Watches the parent widget for key presses the view leaves unhandled.
    std::unique_ptr<EventRecorder> m_keysPassedOn;
};

void TestDocumentViewInputSettings::initTestCase()
{
    // Both stores are read when the first view is made.
    QSettings shortcuts(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                        QStringLiteral("shortcuts"));
    // Each action stores a list of key sequences in PortableText form. Binding J replaces the
    // whole list for moveDown.
    shortcuts.setValue(QStringLiteral("moveDown"),
                       QStringList {QKeySequence(Qt::Key_J).toString(QKeySequence::PortableText)});
    shortcuts.setValue(
        QStringLiteral("skipForward"),
        QStringList {
            QKeySequence(Qt::ControlModifier | Qt::Key_J).toString(QKeySequence::PortableText)});
    shortcuts.sync();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                       QStringLiteral("zelmora"));
    // The zoom modifier is stored as a mouse button value, here the right button, in the field
    // that otherwise holds keyboard modifiers.
    settings.setValue(QStringLiteral("documentView/zoomModifiers"), int(Qt::RightButton));
    // Turns URL opening on, so the link tests reach the scheme check instead of the blanket
    // refusal.
    settings.setValue(QStringLiteral("documentView/openUrl"), true);
    settings.sync();

    QVERIFY(m_folder.isValid());
    m_path = saveInputPdf(m_folder.path());
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewInputSettings::init()
{
    m_parent = std::make_unique<QWidget>();
    // The view is a child of the parent, so resetting m_parent in cleanup deletes it.
    m_view = new DocumentView(m_parent.get());
    QVERIFY(showInParent(*m_parent, *m_view, m_path));
    m_keysPassedOn = std::make_unique<EventRecorder>(m_parent.get(), QSet<int> {QEvent::KeyPress});
}

void TestDocumentViewInputSettings::cleanup()
{
    // The recorder is released before the parent it watches. m_view is cleared because the
    // parent's deletion takes the view with it.
    m_keysPassedOn.reset();
    m_parent.reset();
    m_view = nullptr;
}

void TestDocumentViewInputSettings::configuredKeysReplaceTheDefaults_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Single steps of the bar, 2 for a page step, 0 for a key left to the parent.
    QTest::addColumn<int>("steps");

    const Qt::KeyboardModifiers none;
    QTest::newRow("J moves down") << int(Qt::Key_J) << none << 1;
    QTest::newRow("ctrl J skips forward")
        << int(Qt::Key_J) << Qt::KeyboardModifiers(Qt::ControlModifier) << 2;
    // Binding moveDown to J takes Down and keypad Down away from that action, so these keys reach
    // the parent.
    QTest::newRow("down is unbound") << int(Qt::Key_Down) << none << 0;
    QTest::newRow("keypad down is unbound")
        << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0;
    // Ctrl+J replaces Page Down for skipForward in the same way.
    QTest::newRow("page down is unbound") << int(Qt::Key_PageDown) << none << 0;
    // Up is absent from the stored shortcuts and keeps its default.
    QTest::newRow("up keeps its default") << int(Qt::Key_Up) << none << -1;
    QTest::newRow("another letter") << int(Qt::Key_K) << none << 0;
}

void TestDocumentViewInputSettings::configuredKeysReplaceTheDefaults()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, steps);

    view().setContinuousMode(true);
    view().setScaleFactor(4.0);
    QScrollBar* vertical = view().verticalScrollBar();
    // More than two page steps means a start near the midpoint is not clamped by one page step.
    QVERIFY(vertical->maximum() > 2 * vertical->pageStep());
    // Halving the maximum assumes the bar's minimum is 0.
    vertical->setValue(vertical->maximum() / 2);
    const int start = vertical->value();

    QTest::keyClick(m_view, Qt::Key(key), modifiers);

    // For example, steps 1 from 500 with a single step of 20 expects 520. Steps 0 expect the value
    // to stay at 500.
    int expected = start;
    if (steps == 2) {
        expected += vertical->pageStep();
    } else {
        expected += steps * vertical->singleStep();
    }
    QCOMPARE(vertical->value(), expected);
    // An unbound key must reach the parent exactly once, recorded by its key code. A bound key
    // must not reach it at all.
    QCOMPARE(m_keysPassedOn->received(), steps == 0 ? QList<int> {key} : QList<int> {});
}

void TestDocumentViewInputSettings::configuredMoveKeyTurnsAPageThatFits()
{
    // At the default zoom the page fits, so Down, now unbound, goes to the parent and leaves page
    // 1 current.
    QTest::keyClick(m_view, Qt::Key_Down);
    QCOMPARE(view().currentPage(), 1);

    // J now does what Down does by default and turns to the neighbouring page.
    QTest::keyClick(m_view, Qt::Key_J);
    QCOMPARE(view().currentPage(), 2);
    QVERIFY(m_keysPassedOn->received() == QList<int> {Qt::Key_Down});
}

void TestDocumentViewInputSettings::rightButtonIsTheZoomModifier()
{
    QSignalSpy scaleFactorChanged(m_view, &DocumentView::scaleFactorChanged);

    // Holding the right button while wheeling zooms by 1.1. Adding the left button still zooms,
    // here back out to 1.0.
    QVERIFY(sendWheel(view(), QPoint(0, 120), Qt::NoModifier, Qt::RightButton));
    QVERIFY(qFuzzyCompare(view().scaleFactor(), 1.1));
    QVERIFY(sendWheel(view(), QPoint(0, -120), Qt::NoModifier, Qt::RightButton | Qt::LeftButton));
    QVERIFY(qFuzzyCompare(view().scaleFactor(), 1.0));
    QCOMPARE(scaleFactorChanged.count(), 2);

    // Ctrl is no longer the zoom modifier, and the plain wheel only scrolls.
    sendWheel(view(), QPoint(0, 120), Qt::ControlModifier);
    sendWheel(view(), QPoint(0, 120), Qt::NoModifier);
    QCOMPARE(scaleFactorChanged.count(), 2);
    QCOMPARE(view().rotation(), Rotation0);
}

void TestDocumentViewInputSettings::rightClickOpensNoMenu()
{
    // Continuous mode is set before the right click, so the menu checks run on the usual
    // continuous layout.
    view().setContinuousMode(true);
    QSignalSpy shellMenu(m_view, &DocumentView::customContextMenuRequested);
    const QPoint position(100, 120);

    // The right button serves the wheel, so its click asks for no menu at all.
    QVERIFY(sendContextMenu(view(), QContextMenuEvent::Mouse, position));
    QCOMPARE(shellMenu.count(), 0);
    QVERIFY(!QApplication::activePopupWidget());

    // The menu key still asks the shell.
    QVERIFY(sendContextMenu(view(), QContextMenuEvent::Keyboard, position));
    QCOMPARE(shellMenu.count(), 1);

    // A selection's own menu comes first.
    const QList<PageItem*> items = pageItems(view());
    // The page's text order must be ready before characters can be located and selected.
    QVERIFY(waitForTextOrder(items.at(0)));
    QWidget* viewport = view().viewport();
    // The drag runs from character 1 to character 3 of page 1. Copy then yields the three
    // characters BCD, so the selection includes both ends.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier,
                      characterPoint(view(), *items.at(0), 1));
    QTest::mouseMove(viewport, characterPoint(view(), *items.at(0), 3));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier,
                        characterPoint(view(), *items.at(0), 3));
    // Chooses Copy from the popup that the right click opens for the selection.
    const PopupAnswerer answerer {QStringLiteral("Copy")};
    QVERIFY(sendContextMenu(view(), QContextMenuEvent::Mouse, position));
    QVERIFY(answerer.answered());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("BCD"));
    // The selection's menu replaces the shell's, so the shell count stays at the one the menu key
    // caused.
    QCOMPARE(shellMenu.count(), 1);
}

void TestDocumentViewInputSettings::onlyWebAndMailLinksAreOpened_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");

    // Schemes are matched without regard to case. Only http, https and mailto are opened. File
    // URLs, relative and absolute paths, other schemes and the empty string are refused.
    QTest::newRow("http") << QStringLiteral("http://example.org/a b") << true;
    QTest::newRow("https") << QStringLiteral("https://example.org/search?q=1#top") << true;
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://example.org/") << true;
    QTest::newRow("mail") << QStringLiteral("mailto:someone@example.org") << true;
    QTest::newRow("relative file") << QStringLiteral("chapter2.pdf") << false;
    QTest::newRow("relative file above") << QStringLiteral("../private/notes.txt") << false;
    QTest::newRow("file url") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("absolute path") << QStringLiteral("/usr/bin/xterm") << false;
    QTest::newRow("launch target") << QStringLiteral("setup.exe") << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://example.org/file") << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestDocumentViewInputSettings::onlyWebAndMailLinksAreOpened()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);

    // The refused schemes are also given to the recorder, so any attempt to open one of them would
    // show up in opened().
    const UrlRecorder opener({QStringLiteral("http"), QStringLiteral("https"),
                              QStringLiteral("mailto"), QStringLiteral("file"),
                              QStringLiteral("ftp"), QStringLiteral("javascript"), QString()});
    const MessageBoxCloser closer;
    QVERIFY(QMetaObject::invokeMethod(m_view, "onPagesLinkClicked", Q_ARG(QString, url)));

    if (opened) {
        // The expected URL is parsed in TolerantMode, so the space in the http row is compared the
        // way QUrl parses it.
        QCOMPARE(opener.opened(), QList<QUrl> {QUrl(url, QUrl::TolerantMode)});
        QVERIFY(closer.texts().isEmpty());
    } else {
        QVERIFY(opener.opened().isEmpty());
        QCOMPARE(closer.titles(), QStringList {QStringLiteral("Information")});
        // The refusal message quotes the link text exactly as it was given, including the empty
        // string.
        QCOMPARE(closer.texts(),
                 QStringList {QStringLiteral("The link to \"%1\" was not opened: only web and mail "
                                             "addresses are opened from a document.")
                                  .arg(url)});
    }
}

ZELMORA_TEST_MAIN(TestDocumentViewInputSettings)
#include "tst_documentviewinputsettings.moc"
