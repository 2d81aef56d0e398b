/*
 * Checks DocumentView under non-default display settings, which initTestCase writes before any
 * view exists. init gives each test function a fresh, shown view of the navigation PDF and cleanup
 * releases it, so modes and scrolling changed by one test do not carry into the next. The spacing
 * constants must match the written settings, because the layout checks derive expected sizes and
 * positions from them.
 */
#include "tests/support/testenvironment.h"
#include "tests/viewer/documentviewprobe.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/thumbnailitem.h"

#include <cmath>
#include <memory>

#include <QScrollBar>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

constexpr qreal pageSpacing = 12.0;
constexpr qreal thumbnailSpacing = 4.0;

// Lists the one-based page numbers of highlighted thumbnails in thumbnail order. With highlighting
// on, each check expects exactly one.
QList<int> highlightedThumbnails(DocumentView& view)
{
    QList<int> pages;
    for (const ThumbnailItem* thumbnail : view.thumbnailItems()) {
        if (thumbnail->isHighlighted()) {
            pages.append(thumbnail->index() + 1);
        }
    }
    return pages;
}

} // namespace

// The view under settings other than the defaults: the current page's thumbnail highlighted,
// minimal scrolling, thumbnails sized by their side panel, and wider page spacing. The settings
// are kept values, so this executable writes them before anything reads them.
class TestDocumentViewOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theCurrentPagesThumbnailIsHighlighted();
    void minimalScrollingMovesOnlyForTargetsOutOfSight();
    void thumbnailsFillTheirPanel_data();
    void thumbnailsFillTheirPanel();
    void pageSpacingFramesTheRow();

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<DocumentView> m_view;
};

void TestDocumentViewOptions::initTestCase()
{
    writeSettings({{QStringLiteral("documentView/highlightCurrentThumbnail"), true},
                   {QStringLiteral("documentView/minimalScrolling"), true},
                   {QStringLiteral("documentView/thumbnailSize"), 0.0},
                   {QStringLiteral("documentView/thumbnailSpacing"), thumbnailSpacing},
                   {QStringLiteral("documentView/pageSpacing"), pageSpacing}});
    QVERIFY(m_folder.isValid());
    // Saves the navigation PDF once; every test opens a new view of this same file.
    m_path = saveNavigationPdf(m_folder.path());
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewOptions::init()
{
    m_view = openShownView(m_path);
    QVERIFY(m_view);
}

void TestDocumentViewOptions::cleanup()
{
    m_view.reset();
}

void TestDocumentViewOptions::theCurrentPagesThumbnailIsHighlighted()
{
    DocumentView& view = *m_view;
    QCOMPARE(highlightedThumbnails(view), QList<int> {1});

    view.jumpToPage(5);
    QCOMPARE(highlightedThumbnails(view), QList<int> {5});

    // Scrolling to page 7's top makes it current in continuous mode. The highlight follows
    // scrolling, not only jumps.
    view.setContinuousMode(true);
    view.verticalScrollBar()->setValue(int(pageRect(view, 7).top()));
    QCOMPARE(view.currentPage(), 7);
    QCOMPARE(highlightedThumbnails(view), QList<int> {7});

    // Going back returns to page 1, the page current before the jump to 5.
    view.jumpBackward();
    QCOMPARE(highlightedThumbnails(view), QList<int> {1});
}

void TestDocumentViewOptions::minimalScrollingMovesOnlyForTargetsOutOfSight()
{
    DocumentView& view = *m_view;
    view.setContinuousMode(true);
    // At scale 0.25 page 2 fits within the first screen, which the next check confirms.
    view.setScaleFactor(0.25);
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(0);
    QVERIFY(pageRect(view, 2).bottom() < bar->pageStep());

    // Page 2 is in sight: it becomes current where it stands.
    view.jumpToPage(2);
    QCOMPARE(view.currentPage(), 2);
    QCOMPARE(bar->value(), 0);

    // Page 6 is out of sight, so the bar moves to its top. Page 5 then lies above the new
    // position, so it is out of sight too.
    view.jumpToPage(6);
    QCOMPARE(bar->value(), int(std::floor(pageRect(view, 6).top())));
    view.jumpToPage(5);
    QCOMPARE(bar->value(), int(std::floor(pageRect(view, 5).top())));

    // Zooming keeps the position by a forced scroll, although the page's new top is in sight.
    const qreal topBefore = pageRect(view, 5).top();
    view.setScaleFactor(0.3);
    QVERIFY(pageRect(view, 5).top() > topBefore);
    QVERIFY(pageRect(view, 5).top() < topBefore + bar->pageStep());
    // The expected value is floored, matching how the scroll bar truncates the page's fractional
    // top.
    QCOMPARE(bar->value(), int(std::floor(pageRect(view, 5).top())));
}

void TestDocumentViewOptions::thumbnailsFillTheirPanel_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<QSize>("panelSize");
    QTest::addColumn<qreal>("budget");

    // Three spacings come off the panel's free side. For example, a 180-wide column panel gives
    // 180 - 12 = 168.
    const qreal margins = 3.0 * thumbnailSpacing;
    // Without a panel size, the thumbnails use a budget of 150.
    QTest::newRow("column, no panel size") << Qt::Vertical << QSize() << 150.0;
    QTest::newRow("column, side panel") << Qt::Vertical << QSize(180, 600) << 180.0 - margins;
    QTest::newRow("column, wide panel") << Qt::Vertical << QSize(400, 150) << 400.0 - margins;
    QTest::newRow("row, no panel size") << Qt::Horizontal << QSize() << 150.0;
    // A row fills the panel's height: 600 - 12 = 588.
    QTest::newRow("row, side panel") << Qt::Horizontal << QSize(180, 600) << 600.0 - margins;
    QTest::newRow("row, low panel") << Qt::Horizontal << QSize(400, 150) << 150.0 - margins;
}

void TestDocumentViewOptions::thumbnailsFillTheirPanel()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(QSize, panelSize);
    QFETCH(qreal, budget);

    DocumentView& view = *m_view;
    view.setThumbnailsOrientation(orientation);
    if (panelSize.isValid()) {
        view.setThumbnailsViewportSize(panelSize);
    }

    for (const ThumbnailItem* thumbnail : view.thumbnailItems()) {
        const QRectF page = thumbnail->uncroppedBoundingRect();
        if (orientation == Qt::Vertical) {
            QVERIFY2(std::abs(page.width() - budget) <= 0.5,
                     qPrintable(QString::number(page.width())));
        } else {
            // In a row the label strip takes part of the budget, so the page's height is the
            // budget minus the label height. The 0.5 tolerance absorbs rounding.
            const qreal height = budget - thumbnail->labelAreaHeight();
            QVERIFY2(std::abs(page.height() - height) <= 0.5,
                     qPrintable(QString::number(page.height())));
        }
    }
}

void TestDocumentViewOptions::pageSpacingFramesTheRow()
{
    DocumentView& view = *m_view;
    view.jumpToPage(4);

    // Page 4 is index 3. Its top is one spacing plus three page heights, each followed by a
    // spacing: height 100 gives 12 + 3 × 112 = 348. The scene rect holds this page alone, with one
    // spacing above and below.
    const QRectF page = pageItems(view).at(3)->sceneBoundingRect();
    QCOMPARE(page.top(), pageSpacing + 3.0 * (page.height() + pageSpacing));
    QCOMPARE(view.sceneRect().top(), page.top() - pageSpacing);
    QCOMPARE(view.sceneRect().height(), page.height() + 2.0 * pageSpacing);
}

ZELMORA_TEST_MAIN(TestDocumentViewOptions)
#include "tst_documentviewoptions.moc"
