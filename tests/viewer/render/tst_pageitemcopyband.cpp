#include "common/workpool.h"
#include "tests/support/fakepage.h"
#include "tests/support/poolgate.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/itempainting.h"
#include "tests/viewer/render/popupanswerer.h"
#include "tests/viewer/render/tabbedpage.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>

using namespace std::chrono_literals;
using namespace zelmora;
using zelmora::Test::DelayedRelease;
using zelmora::Test::FakePage;
using zelmora::Test::InteractionScene;
using zelmora::Test::PoolGate;
using zelmora::Test::PopupAnswerer;
using zelmora::Test::TabbedPage;
using zelmora::Test::waitForTextOrder;

namespace {

const QString copied = QStringLiteral("Copied words");
const QString copyEntry = QStringLiteral("Copy &text");

// Item coordinates are page points: the item shows its page at 72 dpi.
const QPointF bandStart(120.0, 220.0);
const QPointF bandEnd(320.0, 300.0);
const QRectF band(120.0, 220.0, 200.0, 80.0);

// Should the GUI thread wait for a held page's text, the release lets the page go on, and the
// checks then see the work that should not have been done there.
constexpr std::chrono::minutes safetyRelease(2);

// A page whose text is `copied`, shown by an item in a scene: its reading order is built first, so
// that holding the page's text then holds only what a copy band reads.
struct HeldText
{
    HeldText()
        : item(new PageItem(&page, 0))
        , ready(prepare())
    { }

    bool prepare()
    {
        page.setText(copied);
        if (!scene.add(item) || !waitForTextOrder(item)) {
            return false;
        }
        page.holdText();
        return true;
    }

    FakePage page;
    InteractionScene scene;
    PageItem* const item;
    const bool ready;
    const DelayedRelease safety {[this]() { page.releaseText(); }, safetyRelease};
};

// How a session may end a document while the text under its copy band is read.
enum class Closing { TabCloseButton, Window, EventLoopExit };

} // namespace

Q_DECLARE_METATYPE(Closing)

// A band drawn with the copy modifier asks the page for the text inside it, which Poppler extracts
// in one call that nothing stops, seconds long on a hostile page: the page's text is held here
// as such a page holds it, once the page's reading order has been built. The release of the band
// returns at once, the copy menu shows when the text arrives, and whatever ends the document
// meanwhile neither touches what has gone nor leaves the page read after its deletion.
class TestPageItemCopyBand : public QObject
{
    Q_OBJECT

private slots:
    void rubberBandTextIsReadOffTheGuiThread_data();
    void rubberBandTextIsReadOffTheGuiThread();
    void closingWhileTheTextIsRead_data();
    void closingWhileTheTextIsRead();
    void theLastBandDrawnWhileTheTextIsReadShows();
    void noMenuOverAnotherTab();
    void aReadQueuedBehindRendersGoesWithTheItem();
};

void TestPageItemCopyBand::rubberBandTextIsReadOffTheGuiThread_data()
{
    QTest::addColumn<bool>("deleteItem");

    QTest::newRow("the text comes") << false;
    QTest::newRow("the item goes meanwhile, as in a reload") << true;
}

void TestPageItemCopyBand::rubberBandTextIsReadOffTheGuiThread()
{
    QFETCH(bool, deleteItem);

    HeldText held;
    QVERIFY(held.ready);
    FakePage& page = held.page;
    PageItem* const item = held.item;
    const QPointer<PageItem> watched(item);
    QSignalSpy finished(item, &PageItem::rubberBandFinished);
    QApplication::clipboard()->setText(QStringLiteral("before"));

    const PopupAnswerer answerer(copyEntry);
    held.scene.drag(bandEnd, bandStart, Qt::ShiftModifier);

    // The release has returned, and the band has ended, while the text is still held.
    QCOMPARE(page.endedTextCount(), 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(item->rubberBandMode(), ModifiersMode);
    QTRY_COMPARE_WITH_TIMEOUT(page.textRects(), QList<QRectF> {band}, zelmora::Test::tryTimeoutMs);
    // The event loop goes on; no menu shows before the text has come.
    bool timerRan = false;
    QTimer::singleShot(0, item, [&timerRan]() { timerRan = true; });
    QTRY_VERIFY_WITH_TIMEOUT(timerRan, zelmora::Test::tryTimeoutMs);
    QVERIFY(!answerer.answered());

    if (deleteItem) {
        // The read under way cannot be stopped; the deletion does not wait for it.
        delete watched.data();
        QCOMPARE(page.endedTextCount(), 0);
        page.releaseText();
        QVERIFY(workPool()->waitForDone(zelmora::Test::tryTimeoutMs));
        QCOMPARE(page.endedTextCount(), 1);
        // Whatever the finished read posted goes nowhere.
        QCoreApplication::processEvents();
        QVERIFY(!answerer.answered());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        return;
    }
    page.releaseText();
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(answerer.visibleEntries(), QStringList {copyEntry});
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QVERIFY(!watched.isNull());
}

void TestPageItemCopyBand::closingWhileTheTextIsRead_data()
{
    QTest::addColumn<Closing>("closing");

    QTest::newRow("the tab's close button") << Closing::TabCloseButton;
    QTest::newRow("the window, as its frame's close button does") << Closing::Window;
    QTest::newRow("the event loop exits") << Closing::EventLoopExit;
}

void TestPageItemCopyBand::closingWhileTheTextIsRead()
{
    QFETCH(Closing, closing);

    // On the heap, so that a read of it after its deletion shows under AddressSanitizer.
    auto page = std::make_unique<FakePage>();
    page->setText(copied);
    // A failed check leaves no pool thread inside the page.
    const auto joinOnExit = qScopeGuard([&page]() {
        if (page) {
            page->releaseText();
            workPool()->waitForDone();
        }
    });
    QApplication::clipboard()->setText(QStringLiteral("before"));
    TabbedPage tab(page.get());
    QVERIFY(QTest::qWaitForWindowExposed(tab.window()));
    QVERIFY(waitForTextOrder(tab.item()));
    page->holdText();
    const PopupAnswerer answerer(copyEntry);

    // Runs only while an event loop does: the document ends while its page's text is read.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&]() {
        if (page->textRects().isEmpty()) {
            return;
        }
        poll.stop();
        switch (closing) {
        case Closing::TabCloseButton:
            // The view, its scene and the item go at once, the read going on.
            tab.clickCloseButton();
            QCoreApplication::exit();
            break;
        case Closing::Window:
            tab.window()->close();
            QCoreApplication::quit();
            break;
        case Closing::EventLoopExit:
            QCoreApplication::exit();
            break;
        }
    });
    poll.start();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, []() { QCoreApplication::exit(1); });
    watchdog.start(zelmora::Test::tryTimeoutMs);
    QTimer::singleShot(0, this, [&tab]() { tab.drawBand(bandStart, bandEnd); });
    QCOMPARE(QCoreApplication::exec(), 0);

    tab.destroyWindow();
    QVERIFY(!tab.viewWentInItsEvent());
    QVERIFY(tab.item().isNull());
    // Nothing waited for the read, which ends afterwards; the page, not owned by the item, goes
    // once its reads have ended.
    QCOMPARE(page->endedTextCount(), 0);
    page->releaseText();
    QVERIFY(workPool()->waitForDone(zelmora::Test::tryTimeoutMs));
    QCOMPARE(page->endedTextCount(), 1);
    QCoreApplication::processEvents();
    QVERIFY(!answerer.answered());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    page.reset();
}

// Bands drawn while the text of an earlier one is read: the one read goes on, the last one drawn is
// read after it, and only its menu shows, where that band ended.
void TestPageItemCopyBand::theLastBandDrawnWhileTheTextIsReadShows()
{
    HeldText held;
    QVERIFY(held.ready);
    FakePage& page = held.page;
    QApplication::clipboard()->setText(QStringLiteral("before"));

    const QList<QRectF> bands {band, band.translated(0.0, 100.0), band.translated(0.0, 200.0)};
    for (const QRectF& drawn : bands) {
        held.scene.drag(drawn.topLeft(), drawn.bottomRight(), Qt::ShiftModifier);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!page.textRects().isEmpty(), zelmora::Test::tryTimeoutMs);

    QPoint shownAt;
    const PopupAnswerer answerer(
        copyEntry, [&shownAt]() { shownAt = QApplication::activePopupWidget()->pos(); });
    page.releaseText();
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(shownAt, held.scene.globalPoint(bands.last().bottomRight()));
    QCOMPARE(page.textRects(), (QList<QRectF> {bands.first(), bands.last()}));
    QCOMPARE(QApplication::clipboard()->text(), copied);
    // No menu of an earlier band follows.
    workPool()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

// The text arrives after another tab has come to the front: the menu would pop up over that tab,
// so none shows.
void TestPageItemCopyBand::noMenuOverAnotherTab()
{
    FakePage page;
    page.setText(copied);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    TabbedPage tab(&page);
    QVERIFY(QTest::qWaitForWindowExposed(tab.window()));
    QVERIFY(waitForTextOrder(tab.item()));
    page.holdText();
    const PopupAnswerer answerer(copyEntry);

    tab.drawBand(bandStart, bandEnd);
    QTRY_VERIFY_WITH_TIMEOUT(!page.textRects().isEmpty(), zelmora::Test::tryTimeoutMs);
    tab.window()->addTab(new QWidget, QStringLiteral("other"));
    tab.window()->setCurrentIndex(1);
    page.releaseText();
    QTRY_COMPARE_WITH_TIMEOUT(page.endedTextCount(), 1, zelmora::Test::tryTimeoutMs);
    workPool()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!answerer.answered());
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

// The pool may be full of long renders when a band is drawn: an item deleted before its read has
// begun drops the read, rather than reading the page's text itself on the GUI thread, and no
// menu shows.
void TestPageItemCopyBand::aReadQueuedBehindRendersGoesWithTheItem()
{
    FakePage page;
    page.setText(copied);
    InteractionScene scene;
    auto* const item = new PageItem(&page, 0);
    QVERIFY(scene.add(item));
    QVERIFY(waitForTextOrder(item));
    const PopupAnswerer answerer(copyEntry);
    {
        PoolGate gate;
        QVERIFY(gate.waitUntilClosed());
        scene.drag(bandStart, bandEnd, Qt::ShiftModifier);
        delete item;
        QVERIFY(page.textRects().isEmpty());
    }
    workPool()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(page.textRects().isEmpty());
    QVERIFY(!answerer.answered());
}

ZELMORA_TEST_MAIN(TestPageItemCopyBand)
#include "tst_pageitemcopyband.moc"
