#include "common/workpool.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/documentviewprobe.h"
#include "viewer/documentview.h"
#include "viewer/pagesizereader.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/pixmapcache.h"

#include <algorithm>
#include <memory>

#include <QThreadPool>
#include <QTimer>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Whether the cache holds the whole page as the item shows it now. Tiling is off, so the page is
// one tile covering its full rectangle.
bool isCached(const DocumentView& view, int page)
{
    const PageItem* item = pageItems(view).at(page - 1);
    const QRectF rect = item->uncroppedBoundingRect();
    const QRect tile(0, 0, int(rect.width()), int(rect.height()));
    return pixmapCache().contains(pixmapCacheKey(item, item->renderParameters(), tile));
}

QList<int> cachedPages(const DocumentView& view)
{
    QList<int> pages;
    for (int page = 1; page <= view.numberOfPages(); ++page) {
        if (isCached(view, page)) {
            pages.append(page);
        }
    }
    return pages;
}

// Left alone, the view would wait an hour before it prefetches: the test has it prefetch once the
// pages it shows are painted, as the timer would.
constexpr int prefetchTimeout = 3600000;

void prefetchNow(DocumentView* view)
{
    QVERIFY(QMetaObject::invokeMethod(view, "onPrefetchTimeout"));
}

// Lets the view paint and every render that was started deliver its image. A painting starts
// renders and a delivered image asks for another painting, so this goes round until a round
// leaves no render running.
void settle()
{
    QThreadPool* const pool = workPool();
    do {
        pool->waitForDone();
        QCoreApplication::processEvents();
    } while (pool->activeThreadCount() > 0);
    pool->waitForDone();
    QCoreApplication::sendPostedEvents();
}

// The view's prefetch timer, told apart from its other timers by its interval.
QTimer* prefetchTimer(const DocumentView& view)
{
    const QList<QTimer*> timers = view.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    const auto found = std::find_if(timers.cbegin(), timers.cend(), [](const QTimer* timer) {
        return timer->isSingleShot() && timer->interval() == prefetchTimeout;
    });
    return found == timers.cend() ? nullptr : *found;
}

} // namespace

// Prefetching after the current page changes: the pages of the layout's prefetch range are
// rendered into the pixmap cache, also those that page-by-page display hides, and no others.
class TestDocumentViewPrefetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesAroundTheNewPageAreRendered_data();
    void pagesAroundTheNewPageAreRendered();
    void aNewScaleIsPrefetchedToo();
    void pagesWhoseSizeCameLateArePrefetched();

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<DocumentView> m_view;
};

void TestDocumentViewPrefetch::initTestCase()
{
    writeSettings({{QStringLiteral("documentView/prefetch"), true},
                   {QStringLiteral("documentView/prefetchTimeout"), prefetchTimeout},
                   {QStringLiteral("documentView/prefetchDistance"), 1},
                   {QStringLiteral("pageItem/useTiling"), false}});
    QVERIFY(m_folder.isValid());
    m_path = saveNavigationPdf(m_folder.path());
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewPrefetch::init()
{
    pixmapCache().clear();
    m_view = openShownView(m_path);
    QVERIFY(m_view);
}

void TestDocumentViewPrefetch::cleanup()
{
    m_view.reset();
    pixmapCache().clear();
}

void TestDocumentViewPrefetch::pagesAroundTheNewPageAreRendered_data()
{
    QTest::addColumn<LayoutMode>("layout");
    QTest::addColumn<QList<int>>("range");

    // Around page 7 with a prefetch distance of 1.
    QTest::newRow("single page") << SinglePageMode << QList<int> {7, 8};
    QTest::newRow("two pages") << TwoPagesMode << QList<int> {6, 7, 8, 9, 10};
}

void TestDocumentViewPrefetch::pagesAroundTheNewPageAreRendered()
{
    QFETCH(LayoutMode, layout);
    QFETCH(QList<int>, range);

    DocumentView& view = *m_view;
    view.setLayoutMode(layout);
    settle();
    const QList<int> before = cachedPages(view);
    for (const int page : std::as_const(range)) {
        QVERIFY2(!before.contains(page), qPrintable(QStringLiteral("page %1").arg(page)));
    }

    view.jumpToPage(7);
    // The shown pages are painted, and so cached, before the prefetch starts. Asked twice, the
    // current page could otherwise start a second render if its first one had finished in
    // between, and that would use up the last render the range allows.
    QTRY_VERIFY_WITH_TIMEOUT(isCached(view, 7), zelmora::Test::tryTimeoutMs);
    prefetchNow(&view);

    for (const int page : std::as_const(range)) {
        QTRY_VERIFY2_WITH_TIMEOUT(isCached(view, page),
                                  qPrintable(QStringLiteral("page %1").arg(page)),
                                  zelmora::Test::tryTimeoutMs);
    }
    // Page-by-page display hides some of them: only prefetching renders those.
    QVERIFY(std::any_of(range.cbegin(), range.cend(),
                        [&](int page) { return !pageItems(view).at(page - 1)->isVisible(); }));
    settle();
    for (int page = 1; page <= view.numberOfPages(); ++page) {
        if (!range.contains(page) && !before.contains(page)) {
            QVERIFY2(!isCached(view, page), qPrintable(QStringLiteral("page %1").arg(page)));
        }
    }
}

void TestDocumentViewPrefetch::aNewScaleIsPrefetchedToo()
{
    DocumentView& view = *m_view;
    QTRY_VERIFY_WITH_TIMEOUT(isCached(view, 1), zelmora::Test::tryTimeoutMs);
    prefetchNow(&view);
    QTRY_VERIFY_WITH_TIMEOUT(isCached(view, 2), zelmora::Test::tryTimeoutMs);
    settle();

    view.zoomIn();

    QTRY_VERIFY_WITH_TIMEOUT(isCached(view, 1), zelmora::Test::tryTimeoutMs);
    prefetchNow(&view);
    QTRY_VERIFY_WITH_TIMEOUT(isCached(view, 2), zelmora::Test::tryTimeoutMs);
    QVERIFY(!pageItems(view).at(1)->isVisible());
    settle();
    QVERIFY(!isCached(view, 3));
}

// A page beyond the ones opening measures has no size until the reader delivers it; prefetching
// passes over it until then and must start again once the sizes are in. The reader's own run is
// stopped before it can deliver, and its delivery is made by hand once the prefetch has run.
void TestDocumentViewPrefetch::pagesWhoseSizeCameLateArePrefetched()
{
    m_view.reset();
    const int pages = DocumentView::synchronousPageSizes + 8;
    PdfBuilder builder;
    for (int page = 0; page < pages; ++page) {
        builder.addPage();
    }
    const QString path = builder.saveIn(m_folder.path(), QStringLiteral("long.pdf"));
    QVERIFY(!path.isEmpty());
    const int current = DocumentView::synchronousPageSizes + 4;

    m_view = openShownView(path);
    QVERIFY(m_view);
    DocumentView& view = *m_view;
    auto* const reader = view.findChild<PageSizeReader*>();
    QVERIFY(reader);
    reader->cancel();
    view.setContinuousMode(false);
    view.jumpToPage(current);
    settle();
    prefetchNow(&view);
    settle();
    // The prefetch has run while the next page's size was still unknown.
    QVERIFY(pageItems(view).at(current)->isPageSizeAssumed());
    QTimer* const timer = prefetchTimer(view);
    QVERIFY(timer);
    timer->stop();

    const int first = DocumentView::synchronousPageSizes;
    emit reader->sizesRead(first, QList<QSizeF>(pages - first, PdfBuilder::letter));
    QVERIFY(!pageItems(view).at(current)->isPageSizeAssumed());
    // The sizes' arrival starts the prefetch again; the test runs it rather than wait an hour.
    QVERIFY(timer->isActive());
    prefetchNow(&view);
    QTRY_VERIFY_WITH_TIMEOUT(isCached(view, current + 1), zelmora::Test::tryTimeoutMs);
    QVERIFY(!pageItems(view).at(current)->isVisible());
}

ZELMORA_TEST_MAIN(TestDocumentViewPrefetch)
#include "tst_documentviewprefetch.moc"
