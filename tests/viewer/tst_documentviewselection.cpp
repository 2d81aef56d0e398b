#include "tests/support/poolgate.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/popupanswerer.h"
#include "tests/viewer/viewinputsupport.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// A spot under the pointer: a 1-based page and a layout index on it.
struct Spot
{
    int page = 0;
    int character = -1;
};

// A selection range's last index that stands for the page's last character.
constexpr int toPageEnd = -2;

using Ranges = QList<QPair<int, int>>;

} // namespace

Q_DECLARE_METATYPE(Spot)

// Text selection in the document view by dragging with the left button, and copying it with the
// copy key, the copy slot and the context menu; default settings. The view is a child of a parent
// widget that records the keys the view leaves to it.
class TestDocumentViewSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copyKeyIsSwallowedOnlyWithASelection();
    void draggingSelectsAcrossPages_data();
    void draggingSelectsAcrossPages();
    void pressesOutsideTheTextClearTheSelection();
    void selectingNearTheEdgeScrolls();
    void contextMenuCopiesTheSelection();
    void contextMenuWithoutSelectionIsLeftToTheShell();
    void linksInTextFollowOnAClickAndSelectOnADrag_data();
    void linksInTextFollowOnAClickAndSelectOnADrag();
    void dragBeforeThePageHasItsTextSelects_data();
    void dragBeforeThePageHasItsTextSelects();
    void dragBesideTheTextBeforeThePageHasItsTextScrolls_data();
    void dragBesideTheTextBeforeThePageHasItsTextScrolls();
    void clickBeforeThePageHasItsTextFollowsALink();

private:
    DocumentView& view() { return *m_view; }
    PageItem& item(int page) { return *pageItems(*m_view).at(page - 1); }
    void drag(const Spot& press, const QList<Spot>& moves);

    QTemporaryDir m_folder;
    QString m_path;
    QString m_linkedPath;
    std::unique_ptr<QWidget> m_parent;
    DocumentView* m_view = nullptr;
    std::unique_ptr<EventRecorder> m_keysPassedOn;
};

void TestDocumentViewSelection::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_path = saveInputPdf(m_folder.path());
    QVERIFY(!m_path.isEmpty());
    m_linkedPath = saveInputPdf(m_folder.path(), true);
    QVERIFY(!m_linkedPath.isEmpty());
}

void TestDocumentViewSelection::init()
{
    m_parent = std::make_unique<QWidget>();
    m_view = new DocumentView(m_parent.get());
    QVERIFY(showInParent(*m_parent, *m_view, m_path));
    m_keysPassedOn = std::make_unique<EventRecorder>(m_parent.get(), QSet<int> {QEvent::KeyPress});
    QApplication::clipboard()->setText(QStringLiteral("before"));

    // The first line of every page holds no blank, so its letters are the first layout indices.
    for (int page = 1; page <= 4; ++page) {
        QVERIFY(waitForTextOrder(&item(page)));
        QCOMPARE(item(page).textLayout().at(10).text, inputFirstLines.at(page - 1).mid(10, 1));
    }
}

void TestDocumentViewSelection::cleanup()
{
    m_keysPassedOn.reset();
    m_parent.reset();
    m_view = nullptr;
}

void TestDocumentViewSelection::drag(const Spot& press, const QList<Spot>& moves)
{
    QWidget* viewport = view().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier,
                      characterPoint(view(), item(press.page), press.character));
    for (const Spot& move : moves) {
        QTest::mouseMove(viewport, characterPoint(view(), item(move.page), move.character));
    }
    const Spot last = moves.isEmpty() ? press : moves.last();
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier,
                        characterPoint(view(), item(last.page), last.character));
}

void TestDocumentViewSelection::copyKeyIsSwallowedOnlyWithASelection()
{
    QClipboard* clipboard = QApplication::clipboard();

    // No selection: the key is not the view's, so it goes on to the parent.
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    QCOMPARE(m_keysPassedOn->received(), QList<int> {Qt::Key_C});

    drag({1, 2}, {{1, 6}});
    m_keysPassedOn->clear();
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("CDEFG"));
    QVERIFY(m_keysPassedOn->received().isEmpty());

    // The slot copies the same way; the selection stays after copying.
    clipboard->setText(QStringLiteral("before"));
    view().copy();
    QCOMPARE(clipboard->text(), QStringLiteral("CDEFG"));
}

void TestDocumentViewSelection::draggingSelectsAcrossPages_data()
{
    QTest::addColumn<Spot>("press");
    QTest::addColumn<QList<Spot>>("moves");
    QTest::addColumn<Ranges>("expected");
    QTest::addColumn<QString>("copied");

    const QPair<int, int> none(-1, -1);
    QTest::newRow("forward across two pages")
        << Spot {1, 5} << QList<Spot> {{2, 10}} << Ranges {{5, toPageEnd}, {0, 10}, none, none}
        << QStringLiteral("FGHIJKLMNOP\nfirst page end\nabcdefghijk");
    QTest::newRow("backward across two pages")
        << Spot {2, 10} << QList<Spot> {{1, 5}} << Ranges {{5, toPageEnd}, {0, 10}, none, none}
        << QStringLiteral("FGHIJKLMNOP\nfirst page end\nabcdefghijk");
    QTest::newRow("backward across three pages")
        << Spot {3, 3} << QList<Spot> {{1, 12}}
        << Ranges {{12, toPageEnd}, {0, toPageEnd}, {0, 3}, none}
        << QStringLiteral("MNOP\nfirst page end\nabcdefghijklmnop\nsecond page end\nQRST");
    QTest::newRow("backward on one page")
        << Spot {2, 12} << QList<Spot> {{2, 3}} << Ranges {none, {3, 12}, none, none}
        << QStringLiteral("defghijklm");
    QTest::newRow("back onto the anchor page")
        << Spot {1, 5} << QList<Spot> {{3, 4}, {1, 9}} << Ranges {{5, 9}, none, none, none}
        << QStringLiteral("FGHIJ");
    QTest::newRow("across the anchor")
        << Spot {2, 10} << QList<Spot> {{3, 2}, {1, 5}}
        << Ranges {{5, toPageEnd}, {0, 10}, none, none}
        << QStringLiteral("FGHIJKLMNOP\nfirst page end\nabcdefghijk");
    QTest::newRow("a press without a move")
        << Spot {3, 7} << QList<Spot> {} << Ranges {none, none, {7, 7}, none}
        << QStringLiteral("X");
}

void TestDocumentViewSelection::draggingSelectsAcrossPages()
{
    QFETCH(Spot, press);
    QFETCH(QList<Spot>, moves);
    QFETCH(Ranges, expected);
    QFETCH(QString, copied);

    // Continuous at zoom 1: the first three pages' lines lie inside the viewport, clear of the
    // edges where dragging scrolls.
    view().setContinuousMode(true);
    const QRect inner = view().viewport()->rect().adjusted(32, 32, -32, -32);
    for (int page = 1; page <= 3; ++page) {
        QVERIFY(inner.contains(characterPoint(view(), item(page), 0)));
        QVERIFY(
            inner.contains(characterPoint(view(), item(page), item(page).characterCount() - 1)));
    }
    const int scrollValue = view().verticalScrollBar()->value();

    drag(press, moves);

    for (int page = 1; page <= int(expected.size()); ++page) {
        if (expected[page - 1].second == toPageEnd) {
            expected[page - 1].second = item(page).characterCount() - 1;
        }
    }
    QCOMPARE(selectionRanges(view()), expected);
    QCOMPARE(view().verticalScrollBar()->value(), scrollValue);

    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

void TestDocumentViewSelection::pressesOutsideTheTextClearTheSelection()
{
    view().setContinuousMode(true);
    QWidget* viewport = view().viewport();
    const Ranges selected {{2, 6}, {-1, -1}, {-1, -1}, {-1, -1}};
    drag({1, 2}, {{1, 6}});
    QCOMPARE(selectionRanges(view()), selected);

    // A press with a modifier is not a selection's: it leaves the selection alone.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::AltModifier,
                      characterPoint(view(), item(2), 4));
    QCOMPARE(selectionRanges(view()), selected);

    // Nor do other buttons start one, and dragging with them selects nothing.
    QTest::mousePress(viewport, Qt::MiddleButton, Qt::NoModifier,
                      characterPoint(view(), item(2), 4));
    QTest::mouseMove(viewport, characterPoint(view(), item(2), 9));
    QTest::mouseRelease(viewport, Qt::MiddleButton, Qt::NoModifier,
                        characterPoint(view(), item(2), 9));
    QCOMPARE(selectionRanges(view()), selected);

    // Blank paper well below the text of page 1.
    const QPointF blank = item(1).mapToScene(item(1).boundingRect().bottomRight() - QPointF(8, 8));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, view().mapFromScene(blank));
    QCOMPARE(selectionRanges(view()), Ranges(4, {-1, -1}));

    // Copying without a selection leaves the clipboard alone.
    view().copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestDocumentViewSelection::selectingNearTheEdgeScrolls()
{
    view().setContinuousMode(true);
    QWidget* viewport = view().viewport();
    QScrollBar* vertical = view().verticalScrollBar();
    QVERIFY(vertical->maximum() > 100);
    const int x = characterPoint(view(), item(1), 3).x();
    const int height = viewport->height();

    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, characterPoint(view(), item(1), 3));
    QTest::mouseMove(viewport, QPoint(x, height - 33));
    QCOMPARE(vertical->value(), 0);
    QTest::mouseMove(viewport, QPoint(x, height - 31));
    QCOMPARE(vertical->value(), 24);
    QTest::mouseMove(viewport, QPoint(x, height - 2));
    QCOMPARE(vertical->value(), 48);
    QTest::mouseMove(viewport, QPoint(x, 40));
    QCOMPARE(vertical->value(), 48);
    QTest::mouseMove(viewport, QPoint(x, 20));
    QCOMPARE(vertical->value(), 24);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(x, 20));

    // After the release the pointer no longer drags the view along.
    const Ranges selected = selectionRanges(view());
    QCOMPARE(selected.first().first, 3);
    const QPoint bottom(x, height - 2);
    QMouseEvent move(QEvent::MouseMove, bottom, viewport->mapToGlobal(bottom), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QCOMPARE(vertical->value(), 24);
    QCOMPARE(selectionRanges(view()), selected);
}

void TestDocumentViewSelection::contextMenuCopiesTheSelection()
{
    QClipboard* clipboard = QApplication::clipboard();
    view().setContinuousMode(true);
    drag({2, 10}, {{1, 5}});
    const QPoint position = characterPoint(view(), item(1), 5);
    QSignalSpy shellMenu(m_view, &DocumentView::customContextMenuRequested);

    {
        const PopupAnswerer dismiss {QString()};
        QVERIFY(sendContextMenu(view(), QContextMenuEvent::Mouse, position));
        QVERIFY(dismiss.answered());
        QCOMPARE(dismiss.visibleEntries(), QStringList {QStringLiteral("Copy")});
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
    }
    {
        const PopupAnswerer choose {QStringLiteral("Copy")};
        QVERIFY(sendContextMenu(view(), QContextMenuEvent::Keyboard, position));
        QVERIFY(choose.answered());
        QCOMPARE(clipboard->text(), QStringLiteral("FGHIJKLMNOP\nfirst page end\nabcdefghijk"));
    }
    QCOMPARE(shellMenu.count(), 0);
}

void TestDocumentViewSelection::contextMenuWithoutSelectionIsLeftToTheShell()
{
    QSignalSpy shellMenu(m_view, &DocumentView::customContextMenuRequested);
    const QPoint position(100, 120);

    QVERIFY(sendContextMenu(view(), QContextMenuEvent::Mouse, position));

    QCOMPARE(shellMenu.count(), 1);
    QCOMPARE(shellMenu.first().first().toPoint(), position);
    QVERIFY(!QApplication::activePopupWidget());
}

void TestDocumentViewSelection::linksInTextFollowOnAClickAndSelectOnADrag_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("travel");
    QTest::addColumn<bool>("follows");

    // Moves are along the line from character 4, in viewport pixels.
    const int jitter = QApplication::startDragDistance() - 1;
    QTest::newRow("page link, click") << 1 << 0 << true;
    QTest::newRow("page link, a move within the drag distance") << 1 << jitter << true;
    QTest::newRow("page link, drag") << 1 << 60 << false;
    QTest::newRow("web link, click") << 2 << 0 << true;
    QTest::newRow("web link, drag") << 2 << 60 << false;
    QTest::newRow("text without a link, click") << 3 << 0 << false;
}

void TestDocumentViewSelection::linksInTextFollowOnAClickAndSelectOnADrag()
{
    QFETCH(int, page);
    QFETCH(int, travel);
    QFETCH(bool, follows);

    QVERIFY(showInParent(*m_parent, view(), m_linkedPath));
    view().jumpToPage(page);
    QCOMPARE(view().currentPage(), page);
    QTRY_VERIFY_WITH_TIMEOUT(waitForElements(&item(page)), zelmora::Test::tryTimeoutMs);
    QVERIFY(waitForTextOrder(&item(page)));
    QSignalSpy pageLinks(&item(page), qOverload<bool, int, qreal, qreal>(&PageItem::linkClicked));
    QSignalSpy urlLinks(&item(page), qOverload<const QString&>(&PageItem::linkClicked));
    const MessageBoxCloser closer;

    QWidget* viewport = view().viewport();
    const QPoint press = characterPoint(view(), item(page), 4);
    const QPoint release = press + QPoint(travel, 0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
    if (travel != 0) {
        QTest::mouseMove(viewport, release);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, release);

    QCOMPARE(pageLinks.count() + urlLinks.count(), follows ? 1 : 0);
    if (!follows) {
        const QPair<int, int> range = selectionRanges(view()).at(page - 1);
        QCOMPARE(range.first, 4);
        QCOMPARE(range.second > 4, travel > 0);
        return;
    }
    QCOMPARE(selectionRanges(view()), Ranges(4, {-1, -1}));
    if (page == 1) {
        QCOMPARE(pageLinks.first().at(1).toInt(), 3);
        QCOMPARE(view().currentPage(), 3);
    } else {
        QCOMPARE(urlLinks.first().at(0).toString(), inputLinkUrl);
        QCOMPARE(closer.titles(), QStringList {QStringLiteral("Information")});
    }
}

void TestDocumentViewSelection::dragBeforeThePageHasItsTextSelects_data()
{
    QTest::addColumn<bool>("releasedFirst");

    QTest::newRow("the text comes while the button is down") << false;
    QTest::newRow("the text comes after the drag has ended") << true;
}

// The pointer reaches a page and presses at once, before the page's reading order has come from
// the pool, held here behind a busy pool: the press is kept, and once the order has come it makes
// the selection the drag asked for, from the press to the pointer's place.
void TestDocumentViewSelection::dragBeforeThePageHasItsTextSelects()
{
    QFETCH(bool, releasedFirst);

    // The letters of the file opened again lie where those of the pages shown now lie.
    const QPoint press = characterPoint(view(), item(1), 2);
    const QPoint end = characterPoint(view(), item(1), 6);
    QVERIFY(view().open(m_path));
    PoolGate gate;
    QVERIFY(gate.waitUntilClosed());

    QWidget* viewport = view().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(viewport, (press + end) / 2);
    QTest::mouseMove(viewport, end);
    if (releasedFirst) {
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
    }
    QVERIFY(!item(1).isTextOrderReady());
    QCOMPARE(selectionRanges(view()), Ranges(4, {-1, -1}));

    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(item(1).isTextOrderReady(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(characterPoint(view(), item(1), 2), press);
    const Ranges selected {{2, 6}, {-1, -1}, {-1, -1}, {-1, -1}};
    QCOMPARE(selectionRanges(view()), selected);
    Ranges extended = selected;
    if (!releasedFirst) {
        // The drag goes on as one begun on the text does.
        const QPoint further = characterPoint(view(), item(1), 9);
        QTest::mouseMove(viewport, further);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, further);
        extended.first().second = 9;
        QCOMPARE(selectionRanges(view()), extended);
    }
    // Once the button is up the pointer selects nothing more.
    QTest::mouseMove(viewport, characterPoint(view(), item(1), 12));
    QCOMPARE(selectionRanges(view()), extended);
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             releasedFirst ? QStringLiteral("CDEFG") : QStringLiteral("CDEFGHIJ"));
}

void TestDocumentViewSelection::dragBesideTheTextBeforeThePageHasItsTextScrolls_data()
{
    QTest::addColumn<bool>("releasedFirst");

    QTest::newRow("the text comes while the button is down") << false;
    QTest::newRow("the text comes after the drag has ended") << true;
}

// A press on the paper beside the text of such a page is kept as well; once the order tells that
// no text lay under it, the view's usual handling gets it as it came: the hand drag catches up
// with the pointer, and goes on with it while the button is down.
void TestDocumentViewSelection::dragBesideTheTextBeforeThePageHasItsTextScrolls()
{
    QFETCH(bool, releasedFirst);

    view().setContinuousMode(true);
    QVERIFY(view().open(m_path));
    QScrollBar* vertical = view().verticalScrollBar();
    const int top = vertical->value();
    QVERIFY(vertical->maximum() > top + 100);
    PoolGate gate;
    QVERIFY(gate.waitUntilClosed());

    // Blank paper well below the text of page 1.
    const QPoint blank = view().mapFromScene(
        item(1).mapToScene(item(1).boundingRect().bottomRight() - QPointF(8, 8)));
    QWidget* viewport = view().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, blank);
    QTest::mouseMove(viewport, blank - QPoint(0, 30));
    if (releasedFirst) {
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, blank - QPoint(0, 30));
    }
    QCOMPARE(vertical->value(), top);

    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(item(1).isTextOrderReady(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(vertical->value(), top + 30);
    if (!releasedFirst) {
        QTest::mouseMove(viewport, blank - QPoint(0, 60));
        QCOMPARE(vertical->value(), top + 60);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, blank - QPoint(0, 60));
    }
    // The hand drag has ended: the pointer moves on without scrolling.
    const int scrolled = vertical->value();
    QTest::mouseMove(viewport, blank);
    QCOMPARE(vertical->value(), scrolled);
    QCOMPARE(selectionRanges(view()), Ranges(4, {-1, -1}));
}

// A click released before the page's reading order has come selects nothing worth waiting for: it
// goes on at once, and a link set in text is followed as a click on it is once the order is there.
void TestDocumentViewSelection::clickBeforeThePageHasItsTextFollowsALink()
{
    QVERIFY(showInParent(*m_parent, view(), m_linkedPath));
    QVERIFY(waitForTextOrder(&item(1)));
    const QPoint press = characterPoint(view(), item(1), 4);
    QVERIFY(view().open(m_linkedPath));
    QTRY_VERIFY_WITH_TIMEOUT(waitForElements(&item(1)), zelmora::Test::tryTimeoutMs);
    PoolGate gate;
    QVERIFY(gate.waitUntilClosed());
    QSignalSpy pageLinks(&item(1), qOverload<bool, int, qreal, qreal>(&PageItem::linkClicked));

    QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, press);
    QVERIFY(!item(1).isTextOrderReady());
    QCOMPARE(pageLinks.count(), 1);
    QCOMPARE(view().currentPage(), 3);

    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(item(1).isTextOrderReady(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(selectionRanges(view()), Ranges(4, {-1, -1}));
    QCOMPARE(pageLinks.count(), 1);
}

ZELMORA_TEST_MAIN(TestDocumentViewSelection)
#include "tst_documentviewselection.moc"
