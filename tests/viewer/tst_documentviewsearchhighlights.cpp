/*
 * Checks that, with the highlight-all and limit-thumbnails settings stored before any view exists,
 * a document view's page items and thumbnails mirror what the shared SearchModel holds for each
 * page while results arrive, and lose it on a new search or on clearResults. It also checks that
 * thumbnails shrink to the result pages only while there are results. initTestCase writes the
 * settings, attaches a model tester to the singleton model and saves the words document once. Each
 * test opens its own view, and cleanup requires the model to be empty afterwards.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/viewsearchsupport.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/thumbnailitem.h"
#include "viewer/searchmodel.h"

#include <memory>

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// The model's results of the view on one page.
QList<QRectF> resultsOnPage(const SearchView* view, int page)
{
    // Keeps the model's order, so the list can be compared element by element with an item's
    // highlights; pages here are 1-based.
    QList<QRectF> rects;
    for (const QPair<int, QRectF>& result : modelResultsOf(view)) {
        if (result.first == page) {
            rects.append(result.second);
        }
    }
    return rects;
}

QList<int> visibleThumbnails(DocumentView& view)
{
    QList<int> pages;
    for (const ThumbnailItem* item : view.thumbnailItems()) {
        if (item->isVisible()) {
            // Thumbnail indices are 0-based; adding one gives the 1-based numbers allPages yields,
            // so the two lists compare directly.
            pages.append(item->index() + 1);
        }
    }
    return pages;
}

QList<int> allPages(const DocumentView& view)
{
    QList<int> pages;
    // Pages 1 through numberOfPages; empty for a document without pages.
    for (int page = 1; page <= view.numberOfPages(); ++page) {
        pages.append(page);
    }
    return pages;
}

} // namespace

// With documentView/highlightAll and documentView/limitThumbnailsToResults on.
class DocumentViewSearchHighlightsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyResultHighlightedAsItArrives();
    void thumbnailsLimitedToResults();

private:
    QTemporaryDir m_folder;
    // Lives across all test functions, checking every change the model makes while the tests run.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QString m_wordsPath;
};

void DocumentViewSearchHighlightsTest::initTestCase()
{
    {
        // Read once, when the first view makes the settings object.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                           QStringLiteral("zelmora"));
        settings.setValue(QStringLiteral("documentView/highlightAll"), true);
        settings.setValue(QStringLiteral("documentView/limitThumbnailsToResults"), true);
        settings.sync();
    }
    QVERIFY(m_folder.isValid());
    // Failures the tester finds are reported as QtTest failures.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        SearchModel::instance(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_wordsPath = wordsDocument().saveIn(m_folder.path(), QStringLiteral("words.pdf"));
    QVERIFY(!m_wordsPath.isEmpty());
}

void DocumentViewSearchHighlightsTest::cleanup()
{
    // Every test must leave the shared model empty, so one test's results cannot reach the next.
    QCOMPARE(SearchModel::instance()->rowCount(), 0);
}

void DocumentViewSearchHighlightsTest::everyResultHighlightedAsItArrives()
{
    DocumentView view;
    QVERIFY(view.open(m_wordsPath));
    QVERIFY(view.highlightAll());
    const QList<PageItem*> items = pageItems(view);
    const QList<ThumbnailItem*>& thumbnails = view.thumbnailItems();
    // The words document has ten pages; the indices used below depend on it.
    QCOMPARE(items.size(), 10);

    // After each page's results, every page item and thumbnail shows what the model holds for
    // its page: the pages searched so far, nothing yet for the others.
    QStringList mismatches;
    int checks = 0;
    // Runs on every progress signal and records mismatches instead of failing, since a QCOMPARE
    // inside a lambda would only return from the lambda.
    const auto compareHighlights = [&] {
        ++checks;
        for (int page = 1; page <= view.numberOfPages(); ++page) {
            const QList<QRectF> expected = resultsOnPage(&view, page);
            if (items.at(page - 1)->highlights() != expected
                || thumbnails.at(page - 1)->highlights() != expected) {
                mismatches.append(QStringLiteral("page %1 after %2 reports").arg(page).arg(checks));
            }
        }
    };
    connect(&view, &DocumentView::searchProgressChanged, this, compareHighlights);

    QSignalSpy finished(&view, &DocumentView::searchFinished);
    view.startSearch(QStringLiteral("alpha"), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, zelmora::Test::tryTimeoutMs);
    // One progress report per page: ten for this document.
    QCOMPARE(checks, 10);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral(", "))));

    const QList<PlacedWord> words = alphaWords();
    // Page 2 holds alpha words 0 and 1 of alphaWords; page 7 holds word 3, read from its thumbnail
    // with value(0) so an empty list gives a default rectangle instead of an assert.
    QCOMPARE(items.at(1)->highlights().size(), 2);
    QVERIFY(words.at(0).isMatchedBy(2, items.at(1)->highlights().at(0)));
    QVERIFY(words.at(1).isMatchedBy(2, items.at(1)->highlights().at(1)));
    QVERIFY(words.at(3).isMatchedBy(7, thumbnails.at(6)->highlights().value(0)));

    // A new search takes the old highlights away, also from pages it finds nothing on.
    view.startSearch(QStringLiteral("7 filler"), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, zelmora::Test::tryTimeoutMs);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral(", "))));
    // Only page 7 has a match for the second search; every other page must have lost its alpha
    // highlights.
    for (int page = 1; page <= view.numberOfPages(); ++page) {
        QCOMPARE(items.at(page - 1)->highlights().size(), page == 7 ? 1 : 0);
    }

    disconnect(&view, &DocumentView::searchProgressChanged, this, nullptr);
    view.clearResults();
    for (int page = 1; page <= view.numberOfPages(); ++page) {
        QVERIFY(items.at(page - 1)->highlights().isEmpty());
        QVERIFY(thumbnails.at(page - 1)->highlights().isEmpty());
    }
}

void DocumentViewSearchHighlightsTest::thumbnailsLimitedToResults()
{
    DocumentView view;
    QVERIFY(view.open(m_wordsPath));
    // Before any search every thumbnail is shown.
    QCOMPARE(visibleThumbnails(view), allPages(view));

    QSignalSpy finished(&view, &DocumentView::searchFinished);
    view.startSearch(QStringLiteral("alpha"), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, zelmora::Test::tryTimeoutMs);
    // The alpha results lie on pages 2, 3 and 7, so only their thumbnails stay visible.
    QCOMPARE(visibleThumbnails(view), (QList<int> {2, 3, 7}));
    // The shown thumbnails close up: each lies below the one before.
    const QList<ThumbnailItem*>& thumbnails = view.thumbnailItems();
    QVERIFY(thumbnails.at(1)->sceneBoundingRect().bottom()
            < thumbnails.at(2)->sceneBoundingRect().top());
    QVERIFY(thumbnails.at(2)->sceneBoundingRect().bottom()
            < thumbnails.at(6)->sceneBoundingRect().top());
    // The gap between thumbnails 3 and 7 is smaller than one thumbnail's height, so hidden pages 4
    // to 6 leave no room behind.
    QVERIFY(thumbnails.at(6)->sceneBoundingRect().top()
                - thumbnails.at(2)->sceneBoundingRect().bottom()
            < thumbnails.at(2)->sceneBoundingRect().height());

    view.clearResults();
    QCOMPARE(visibleThumbnails(view), allPages(view));

    // Limited only while there are results.
    view.startSearch(QStringLiteral("nowhere"), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, zelmora::Test::tryTimeoutMs);
    // A search without hits finishes with no results, and then nothing is hidden.
    QVERIFY(!view.hasSearchResults());
    QCOMPARE(visibleThumbnails(view), allPages(view));
}

ZELMORA_TEST_MAIN(DocumentViewSearchHighlightsTest)
#include "tst_documentviewsearchhighlights.moc"
