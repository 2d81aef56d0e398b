/*
 * Checks that a page painted with tiling patterns is counted, and that the count alone decides
 * whether Poppler draws it. Each data row writes one generated page to the same path in the
 * fixture's folder, counts it with contentCountOf, then loads it through the factory and renders
 * and searches its first page. Hostile shapes must be counted yet refused for drawing while
 * keeping their text. Real shapes must be allowed both, and show painted pixels near a given
 * point. Both tests need initTestCase to have made the temporary folder first.
 */
#include "tests/support/patternpages.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/viewer/model/pdf/contentcount.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/content/contentcost.h"
#include "viewer/model/pdf/content/pdfcontentcosts.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/model/pdf/pdfpage.h"

#include <memory>

#include <QTemporaryDir>

using namespace zelmora;
namespace PatternPages = zelmora::Test::PatternPages;
using zelmora::Test::contentCountOf;
using zelmora::Test::writeFile;

// Lets QTest data columns and QFETCH hold the shape enums, which they cannot do for a type unknown
// to the meta-type system.
Q_DECLARE_METATYPE(PatternPages::Hostile)
Q_DECLARE_METATYPE(PatternPages::Real)

namespace {

// Puts the three counters into the failure message of QVERIFY2, so a refused or allowed verdict
// can be checked against the numbers behind it.
QString describe(const Model::ContentCost& cost)
{
    return QStringLiteral("%1 operations, %2 pattern cells drawn in %3 operations")
        .arg(cost.operations)
        .arg(cost.tilingCells)
        .arg(cost.cellOperations);
}

} // namespace

// Pages painted with tiling patterns are counted by the cells that Poppler draws over the box of
// each area painted: those whose cells would cost Poppler minutes or gigabytes, which it cannot
// stop, are not drawn, and their text is still read; those of real tools are drawn.
class TestPdfTilingPatterns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void hostilePatternsAreNotDrawn_data();
    void hostilePatternsAreNotDrawn();
    void realPatternsAreDrawn_data();
    void realPatternsAreDrawn();

private:
    // Holds the written page for the whole run; each row replaces patterns.pdf in it.
    QTemporaryDir m_folder;
};

void TestPdfTilingPatterns::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void TestPdfTilingPatterns::hostilePatternsAreNotDrawn_data()
{
    using PatternPages::Hostile;
    QTest::addColumn<Hostile>("shape");
    QTest::newRow("cells 0.05 pt apart") << Hostile::TinyCells;
    QTest::newRow("in a form that shrinks them") << Hostile::TinyCellsInShrunkForm;
    QTest::newRow("chosen by the page, filled by a form") << Hostile::PatternDrawnInForm;
    QTest::newRow("a wide stroke") << Hostile::WideStroke;
    QTest::newRow("an image mask") << Hostile::ImageMask;
    QTest::newRow("an inline image mask") << Hostile::InlineImageMask;
    QTest::newRow("text") << Hostile::PatternText;
    QTest::newRow("path built before the pattern") << Hostile::PathBeforePattern;
    QTest::newRow("sheared cells") << Hostile::ShearedCells;
    QTest::newRow("a cell that draws forms") << Hostile::HeavyCell;
    QTest::newRow("a Type 3 glyph painting it") << Hostile::GlyphPaintingThePattern;
    QTest::newRow("a Type 3 glyph shown in it") << Hostile::GlyphShownInThePattern;
}

// The counting must finish with Outcome::Counted rather than give up, so the refusal comes from
// the cost itself and not from a failed count.
void TestPdfTilingPatterns::hostilePatternsAreNotDrawn()
{
    QFETCH(PatternPages::Hostile, shape);

    const QString path = m_folder.filePath(QStringLiteral("patterns.pdf"));
    QVERIFY(writeFile(path, PatternPages::hostile(shape)));
    const Model::PdfContentCosts::Count count = contentCountOf(path);
    QCOMPARE(count.outcome, Model::PdfContentCosts::Outcome::Counted);
    QVERIFY2(!count.cost.allowsDrawing(), qPrintable(describe(count.cost)));

    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    // Never asks to stop, so a null image cannot come from the caller aborting the rendering.
    const Model::Page::AbortCheck goOn = [] {
        return false;
    };
    // Reads the shared poll counter before rendering. An unchanged value afterwards shows the page
    // was refused before Poppler ran any content, because a run would poll the check.
    const quint64 polled = Model::PdfPage::abortCheckCounts().asked;
    QVERIFY(page->render(36, 36, Rotation0, QRect(), goOn).isNull());
    QCOMPARE(Model::PdfPage::abortCheckCounts().asked, polled);
    // Poppler reads no text in a pattern's cells: the page's text is read.
    QVERIFY2(count.cost.allowsText(), qPrintable(describe(count.cost)));
    // The search must still find the single word outside the pattern, because the refusal covers
    // drawing only.
    QCOMPARE(page->search(QStringLiteral("Hello"), false, false).size(), 1);
}

void TestPdfTilingPatterns::realPatternsAreDrawn_data()
{
    using PatternPages::Real;
    QTest::addColumn<Real>("shape");
    // A point in 72 dpi image pixels where the pattern is known to paint.
    QTest::addColumn<QPoint>("painted");
    QTest::newRow("dots over the page") << Real::DotsOverThePage << QPoint(150, 200);
    QTest::newRow("5,000 hatched areas") << Real::HatchedAreas << QPoint(20, 380);
    QTest::newRow("hatched bars") << Real::HatchedBars << QPoint(300, 680);
    QTest::newRow("headlines in a pattern") << Real::PatternHeadlines << QPoint(100, 110);
    QTest::newRow("turned cells") << Real::TurnedCells << QPoint(150, 200);
}

void TestPdfTilingPatterns::realPatternsAreDrawn()
{
    QFETCH(PatternPages::Real, shape);
    QFETCH(QPoint, painted);

    const QString path = m_folder.filePath(QStringLiteral("patterns.pdf"));
    QVERIFY(writeFile(path, PatternPages::real(shape)));
    const Model::PdfContentCosts::Count count = contentCountOf(path);
    QCOMPARE(count.outcome, Model::PdfContentCosts::Outcome::Counted);
    QVERIFY2(count.cost.allowsDrawing() && count.cost.allowsText(),
             qPrintable(describe(count.cost)));

    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    // Rendered at 72 dpi, so one image pixel is one point and the row's point can be used
    // unchanged.
    const QImage image = page->render(72, 72, Rotation0, QRect());
    QVERIFY(!image.isNull());
    // Somewhere near the point, in a square of the cells' size, the pattern has painted.
    bool found = false;
    // Scans the 8 by 8 square from the point, x and y each running from the point's value up to 7
    // past it, and stops at the first pixel that is not white.
    for (int y = painted.y(); y < painted.y() + 8 && !found; ++y) {
        for (int x = painted.x(); x < painted.x() + 8 && !found; ++x) {
            found = image.pixelColor(x, y) != QColor(Qt::white);
        }
    }
    QVERIFY(found);
    // Text is checked too, since a pattern drawn over the page must not hide its word from the
    // search.
    QCOMPARE(page->search(QStringLiteral("Hello"), false, false).size(), 1);
}

ZELMORA_TEST_MAIN(TestPdfTilingPatterns)

#include "tst_pdftilingpatterns.moc"
