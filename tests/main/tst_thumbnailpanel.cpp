/*
 * Tests the thumbnail side panel of a shown document tab over one 300-page document made once in
 * initTestCase. The pixmap cache is cleared before each test, and after each test renders are
 * settled and the cache is cleared again. Three helpers in the anonymous namespace do the
 * measuring: one maps each thumbnail's scene rectangle into the view to find which pages lie near
 * the viewport, one lists which pages have a cached pixmap, and one formats such a set as 1-based
 * page numbers for failure messages. The tests compare those sets to check that thumbnails render
 * lazily. They then check the view's highlighted item across jumps, a reload, and a panel that
 * builds its items only once shown.
 */
#include "main/documenttabwidget.h"
#include "main/leftpanel.h"
#include "main/thumbnailview.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "viewer/documentview.h"
#include "viewer/render/pixmapcache.h"
#include "viewer/render/thumbnailitem.h"

#include <algorithm>
#include <memory>

#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Long enough that the middle page, index 150, lies far from both ends of the thumbnail list, so a
// viewport at the top or at the bottom never reaches it.
constexpr int longDocumentPages = 300;

// The 0-based indexes of the thumbnails that reach into the thumbnail view's viewport widened by
// `margin` pixels above and below.
QSet<int> thumbnailsNear(const DocumentTabWidget& tab, int margin)
{
    const ThumbnailView& view = *tab.leftPanel()->thumbnailView();
    // The negative top and positive bottom widen the viewport rectangle by margin on both sides;
    // with margin 0 the set is just the thumbnails at least partly visible.
    const QRect area = view.viewport()->rect().adjusted(0, -margin, 0, margin);
    QSet<int> near;
    const QList<ThumbnailItem*>& items = tab.documentView()->thumbnailItems();
    for (int index = 0; index < items.size(); ++index) {
        // mapFromScene yields a polygon in viewport coordinates, and its bounding rectangle is
        // tested against the widened area, so a thumbnail touching the area by a single pixel
        // counts as near.
        if (view.mapFromScene(items.at(index)->sceneBoundingRect())
                .boundingRect()
                .intersects(area)) {
            near.insert(index);
        }
    }
    return near;
}

QSet<int> cachedThumbnails(const DocumentTabWidget& tab)
{
    QSet<int> cached;
    const QList<ThumbnailItem*>& items = tab.documentView()->thumbnailItems();
    for (int index = 0; index < items.size(); ++index) {
        if (isCached(items.at(index))) {
            cached.insert(index);
        }
    }
    return cached;
}

QString describe(const QSet<int>& indexes)
{
    QList<int> sorted = indexes.values();
    // Sorted so that failure messages list pages in order, because QSet iteration order is
    // unspecified.
    std::sort(sorted.begin(), sorted.end());
    QStringList numbers;
    for (const int index : std::as_const(sorted)) {
        // Indexes are 0-based, and adding 1 prints page numbers, so the set {0, 4} becomes "pages
        // 1 5".
        numbers.append(QString::number(index + 1));
    }
    return QStringLiteral("pages ") + numbers.join(QLatin1Char(' '));
}

} // namespace

// The thumbnails of a long document in a shown tab's side panel: rendered only as they come into
// sight, the current page's thumbnail highlighted and kept in sight, also across a reload.
class TestThumbnailPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void thumbnailsRenderOnlyInSight();
    void currentPageIsHighlightedAndShown();
    void reloadHighlightsTheNewItem();
    void thumbnailsWaitForThePanel_data();
    void thumbnailsWaitForThePanel();

private:
    QTemporaryDir m_folder;
    QString m_path;
};

void TestThumbnailPanel::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_path
        = needlesDocument(longDocumentPages, 1).saveIn(m_folder.path(), QStringLiteral("long.pdf"));
    QVERIFY(!m_path.isEmpty());
}

void TestThumbnailPanel::init()
{
    // Each test starts with no cached pixmaps, so cachedThumbnails() sees only what that test
    // rendered.
    pixmapCache().clear();
}

void TestThumbnailPanel::cleanup()
{
    // Pending renders are waited for before clearing, so a render that finishes late cannot refill
    // the cache for the next test.
    QVERIFY(settleRendersWithEvents());
    pixmapCache().clear();
}

void TestThumbnailPanel::thumbnailsRenderOnlyInSight()
{
    const auto tab = openShownTab(m_path);
    QVERIFY(tab);
    // Settling first lets any render started by the opening finish, so an empty cache means no
    // thumbnail render was started, not that none has finished yet.
    QVERIFY(settleRendersWithEvents());
    // The collapsed panel shows no thumbnail.
    QVERIFY2(cachedThumbnails(*tab).isEmpty(), qPrintable(describe(cachedThumbnails(*tab))));

    tab->showThumbnails();
    const ThumbnailView& view = *tab->leftPanel()->thumbnailView();
    const int viewportHeight = view.viewport()->height();
    const QSet<int> topInSight = thumbnailsNear(*tab, 0);
    QVERIFY(topInSight.contains(0));
    // A bound far below the page count shows that the view fits only a handful of thumbnails, so
    // the later checks concern a small part of the list.
    QVERIFY(topInSight.size() < 10);
    // QSet::contains with a set is a subset test, so every visible thumbnail must be cached within
    // the timeout.
    QTRY_VERIFY2_WITH_TIMEOUT(cachedThumbnails(*tab).contains(topInSight),
                              qPrintable(describe(cachedThumbnails(*tab))),
                              zelmora::Test::tryTimeoutMs);
    QVERIFY(settleRendersWithEvents());
    // After settling, every cached thumbnail must lie within one viewport height of the view,
    // which allows rendering ahead of sight but not beyond that.
    const QSet<int> topNear = thumbnailsNear(*tab, viewportHeight);
    QVERIFY2(topNear.contains(cachedThumbnails(*tab)),
             qPrintable(describe(cachedThumbnails(*tab))));

    tab->leftPanel()->thumbnailView()->verticalScrollBar()->setValue(
        view.verticalScrollBar()->maximum());
    const QSet<int> bottomInSight = thumbnailsNear(*tab, 0);
    QVERIFY(bottomInSight.contains(longDocumentPages - 1));
    QTRY_VERIFY2_WITH_TIMEOUT(cachedThumbnails(*tab).contains(bottomInSight),
                              qPrintable(describe(cachedThumbnails(*tab))),
                              zelmora::Test::tryTimeoutMs);
    QVERIFY(settleRendersWithEvents());
    // The union of the near sets at both scroll positions: the cache may still hold the thumbnails
    // from the top, but nothing from between the two ends.
    const QSet<int> everNear = topNear + thumbnailsNear(*tab, viewportHeight);
    QVERIFY2(everNear.contains(cachedThumbnails(*tab)),
             qPrintable(describe(cachedThumbnails(*tab))));
    // Index 150 is never near either end, so the single jump to the bottom must not have rendered
    // it on the way past.
    QVERIFY(!cachedThumbnails(*tab).contains(longDocumentPages / 2));
}

void TestThumbnailPanel::currentPageIsHighlightedAndShown()
{
    const auto tab = openShownTab(m_path);
    QVERIFY(tab);
    DocumentView& documentView = *tab->documentView();
    const QList<ThumbnailItem*>& items = documentView.thumbnailItems();
    // The jump happens before the panel is shown, so showing the panel must pick up page 120,
    // whose item is index 119.
    documentView.jumpToPage(120);

    tab->showThumbnails();
    const ThumbnailView& view = *tab->leftPanel()->thumbnailView();
    QCOMPARE(view.highlightedItem(), items.at(119));
    QVERIFY(items.at(119)->isHighlighted());
    QVERIFY(thumbnailsNear(*tab, 0).contains(119));

    // This jump goes through the tab while the panel is shown: the highlight moves, and the view
    // scrolls to keep item 249 in sight.
    tab->jumpToPage(250);
    QCOMPARE(view.highlightedItem(), items.at(249));
    QVERIFY(!items.at(119)->isHighlighted());
    QVERIFY(items.at(249)->isHighlighted());
    QVERIFY(thumbnailsNear(*tab, 0).contains(249));
}

// The view deletes its thumbnail items on a reload and announces the current page with the new
// ones; the highlight moves to the new item without touching the deleted one (an address
// sanitizer build reports it if it does).
void TestThumbnailPanel::reloadHighlightsTheNewItem()
{
    const auto tab = openShownTab(m_path);
    QVERIFY(tab);
    tab->showThumbnails();
    tab->jumpToPage(40);
    const ThumbnailView& view = *tab->leftPanel()->thumbnailView();
    // The QPointer turns null when the item is deleted, which lets the test see that the reload
    // deleted it without touching the deleted item.
    const QPointer<ThumbnailItem> old = view.highlightedItem();
    QVERIFY(old);
    QCOMPARE(old->index(), 39);

    QVERIFY(tab->documentView()->refresh());

    QVERIFY(old.isNull());
    const QList<ThumbnailItem*>& items = tab->documentView()->thumbnailItems();
    QCOMPARE(tab->documentView()->currentPage(), 40);
    QCOMPARE(view.highlightedItem(), items.at(39));
    QVERIFY(items.at(39)->isHighlighted());

    // A second jump after the reload checks that the highlight now follows the new items and
    // leaves the old index unhighlighted.
    tab->jumpToPage(41);
    QCOMPARE(view.highlightedItem(), items.at(40));
    QVERIFY(!items.at(39)->isHighlighted());
}

void TestThumbnailPanel::thumbnailsWaitForThePanel_data()
{
    QTest::addColumn<bool>("bySearch");
    QTest::newRow("thumbnails shown") << false;
    QTest::newRow("search cleared") << true;
}

// The view makes no thumbnail items while the panel shows none: not at opening, not while pages
// change, not for a search; showing the thumbnails page makes them, the current one highlighted.
void TestThumbnailPanel::thumbnailsWaitForThePanel()
{
    QFETCH(bool, bySearch);
    const auto tab = openShownTab(m_path);
    QVERIFY(tab);
    DocumentView& documentView = *tab->documentView();
    tab->jumpToPage(30);
    if (bySearch) {
        QVERIFY(searchInTab(*tab, QStringLiteral("needle 31.1")));
        QCOMPARE(tab->leftPanelMode(), 2);
        // The search leaves the current page at 31, one later than the jump made it, so this row
        // checks the highlight against a page the search chose.
        QCOMPARE(documentView.currentPage(), 31);
    }
    // The scene is still empty at this point: neither opening the tab, the jump nor the search
    // built any thumbnail items.
    QVERIFY(documentView.thumbnailsScene()->items().isEmpty());

    if (bySearch) {
        tab->clearSearch();
    } else {
        tab->showThumbnails();
    }
    // Read after the panel switch so that both rows check the page in effect then: 30 without a
    // search, 31 with one.
    const int current = documentView.currentPage();
    // One scene item per page shows that all the items are built at once when the panel appears.
    QCOMPARE(documentView.thumbnailsScene()->items().size(), longDocumentPages);
    const QList<ThumbnailItem*>& items = documentView.thumbnailItems();
    QCOMPARE(items.size(), longDocumentPages);
    const ThumbnailView& view = *tab->leftPanel()->thumbnailView();
    QCOMPARE(view.scene(), documentView.thumbnailsScene());
    QCOMPARE(view.highlightedItem(), items.at(current - 1));
    QVERIFY(thumbnailsNear(*tab, 0).contains(current - 1));
}

ZELMORA_TEST_MAIN(TestThumbnailPanel)
#include "tst_thumbnailpanel.moc"
