#include "tests/support/heavypages.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/viewer/model/pdf/contentcount.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/content/contentcost.h"
#include "viewer/model/pdf/content/pdfcontentcosts.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/model/pdf/pdfpage.h"

#include <functional>
#include <memory>

#include <QTemporaryDir>

#include <poppler-qt6.h>

using namespace zelmora;
using zelmora::Test::contentCountOf;
using zelmora::Test::PdfBuilder;
using zelmora::Test::writeFile;
namespace HeavyPages = zelmora::Test::HeavyPages;

Q_DECLARE_METATYPE(HeavyPages::Hostile)

namespace {

using MakePdf = std::function<QByteArray()>;

// One word and two hundred cheap operators, listed over and over in the page's /Contents.
QByteArray savedStates()
{
    return QByteArray("q Q ").repeated(100);
}

// Listed this often, the page's content runs past the budget of operators.
constexpr int damagingRepeats = 500000;

// Shown at one point, glyphs are too small for Poppler to keep more than some tens of thousands
// of them, so that a page may show as many bytes as the budget allows and still be read at once.
const qreal tinySize = 1.0;

// A page of the builder's file, the first unless an index is given, with the document that owns it.
struct LoadedPage
{
    std::unique_ptr<Model::Document> document;
    std::unique_ptr<Model::Page> page;
};

LoadedPage loadPage(const PdfBuilder& builder, const QString& folder, const QString& name,
                    int index = 0)
{
    LoadedPage loaded;
    loaded.document.reset(
        PdfDocumentFactory::instance()->loadDocument(builder.saveIn(folder, name)));
    if (loaded.document) {
        loaded.page.reset(loaded.document->page(index));
    }
    return loaded;
}

// A page with the word "Hello" and the saved states, its content listed `repeats` times, after
// `blankPages` blank pages.
LoadedPage loadWordPage(int repeats, const QString& folder, const QString& name, int blankPages = 0)
{
    PdfBuilder builder;
    for (int blank = 0; blank < blankPages; ++blank) {
        builder.addPage();
    }
    const int page = builder.addPage();
    builder.addText(page, QPointF(72, 72), 12, QStringLiteral("Hello"));
    builder.addContent(page, savedStates());
    builder.setContentRepeats(page, repeats);
    return loadPage(builder, folder, name, page);
}

} // namespace

// Pages whose content costs Poppler more than a budget, counted before Poppler reads them: a
// stream listed many times, forms drawn inside forms; past the budget of operators the page is
// damaged, blank and without text, and past the budget of shown text it has no text.
class TestPdfContentBudget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void damagedPageHasNoImageAndNoText_data();
    void damagedPageHasNoImageAndNoText();
    void damagedPageIsNotRunAgain();
    void stoppedReadingIsNotKept_data();
    void stoppedReadingIsNotKept();
    void textPastItsBudgetIsDrawnWithoutText_data();
    void textPastItsBudgetIsDrawnWithoutText();
    void formsAreCountedAtEachUse_data();
    void formsAreCountedAtEachUse();
    void realHeavyPagesAreWithinTheBudgets_data();
    void realHeavyPagesAreWithinTheBudgets();
    void pagesTooManyObjectsToCountAreDrawn_data();
    void pagesTooManyObjectsToCountAreDrawn();
    void aMapOfLabelsIsSearched();
    void hostilePagesAreCountedAsPopplerReadsThem_data();
    void hostilePagesAreCountedAsPopplerReadsThem();

private:
    QTemporaryDir m_folder;
};

void TestPdfContentBudget::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void TestPdfContentBudget::damagedPageHasNoImageAndNoText_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("listed 10 times") << 10 << false;
    QTest::newRow("listed 500000 times") << damagingRepeats << true;
}

void TestPdfContentBudget::damagedPageHasNoImageAndNoText()
{
    QFETCH(int, repeats);
    QFETCH(bool, damaged);

    const LoadedPage loaded
        = loadWordPage(repeats, m_folder.path(), QStringLiteral("repeats%1.pdf").arg(repeats));
    QVERIFY(loaded.page);
    const Model::Page* page = loaded.page.get();

    // Text first, so that the budget is found by the text's own check, not by a rendering.
    const QRectF whole(QPointF(), page->size());
    QCOMPARE(page->text(whole).isEmpty(), damaged);
    QCOMPARE(page->textFromTextBoxes(whole).isEmpty(), damaged);
    QCOMPARE(page->characters().isEmpty(), damaged);
    QCOMPARE(page->search(QStringLiteral("Hello"), false, false).isEmpty(), damaged);
    QCOMPARE(page->render(36, 36, Rotation0, QRect()).isNull(), damaged);
}

// The content is counted before Poppler draws anything: a damaged page is never run, so that
// Poppler never polls the caller's check, and once found damaged it is not even counted again.
void TestPdfContentBudget::damagedPageIsNotRunAgain()
{
    PdfBuilder builder;
    builder.addPage();
    builder.addContent(0, savedStates());
    builder.setContentRepeats(0, damagingRepeats);
    const LoadedPage loaded = loadPage(builder, m_folder.path(), QStringLiteral("again.pdf"));
    QVERIFY(loaded.page);
    const Model::Page* page = loaded.page.get();

    int asked = 0;
    const Model::Page::AbortCheck count = [&asked] {
        ++asked;
        return false;
    };
    const quint64 polled = Model::PdfPage::abortCheckCounts().asked;
    QVERIFY(page->render(36, 36, Rotation0, QRect(), count).isNull());
    QCOMPARE(Model::PdfPage::abortCheckCounts().asked, polled);

    asked = 0;
    QVERIFY(page->render(36, 36, Rotation0, QRect(), count).isNull());
    QCOMPARE(asked, 0);
}

void TestPdfContentBudget::stoppedReadingIsNotKept_data()
{
    damagedPageHasNoImageAndNoText_data();
}

// A reading of the characters stopped by its caller stops the count of the content where it was
// asked, and leaves neither a verdict on the page nor its text behind.
void TestPdfContentBudget::stoppedReadingIsNotKept()
{
    QFETCH(int, repeats);
    QFETCH(bool, damaged);

    // Beyond the first pages, which are counted as the document loads.
    const LoadedPage loaded
        = loadWordPage(repeats, m_folder.path(), QStringLiteral("stopped%1.pdf").arg(repeats), 20);
    QVERIFY(loaded.page);
    const Model::Page* page = loaded.page.get();

    int asked = 0;
    const Model::Page::AbortCheck stopSecond = [&asked] {
        return ++asked > 1;
    };
    QVERIFY(page->characters(stopSecond).isEmpty());
    QCOMPARE(asked, 2);

    QCOMPARE(page->characters().isEmpty(), damaged);
}

void TestPdfContentBudget::textPastItsBudgetIsDrawnWithoutText_data()
{
    QTest::addColumn<qint64>("tinyBytes");
    QTest::addColumn<bool>("hasText");
    // With the word's five bytes, the page shows as many bytes as the budget allows.
    QTest::newRow("at the budget") << qint64(Model::ContentCost::maximumShownBytes - 5) << true;
    QTest::newRow("one byte past") << qint64(Model::ContentCost::maximumShownBytes - 4) << false;
}

// The text of a page goes when its text alone is past the budget, while the page is still drawn;
// a page at the budget gives its whole text, as Poppler reads it.
void TestPdfContentBudget::textPastItsBudgetIsDrawnWithoutText()
{
    QFETCH(qint64, tinyBytes);
    QFETCH(bool, hasText);

    PdfBuilder builder;
    builder.addPage();
    builder.addText(0, QPointF(72, 72), 12, QStringLiteral("Hello"));
    builder.addText(0, QPointF(72, 144), tinySize, QString(qsizetype(tinyBytes), QLatin1Char('a')));
    const QString name = QStringLiteral("shown%1.pdf").arg(tinyBytes);
    const LoadedPage loaded = loadPage(builder, m_folder.path(), name);
    QVERIFY(loaded.page);
    const Model::Page* page = loaded.page.get();

    const QRectF whole(QPointF(), page->size());
    const QString text = page->text(whole);
    if (hasText) {
        const std::unique_ptr<Poppler::Document> poppler
            = Poppler::Document::load(m_folder.filePath(name));
        QVERIFY(poppler != nullptr);
        QCOMPARE(text, poppler->page(0)->text(QRectF()).simplified());
        QVERIFY(text.startsWith(QLatin1String("Hello")));
    } else {
        QVERIFY(text.isEmpty());
    }
    QCOMPARE(page->search(QStringLiteral("Hello"), false, false).isEmpty(), !hasText);
    QVERIFY(!page->render(36, 36, Rotation0, QRect()).isNull());
}

void TestPdfContentBudget::formsAreCountedAtEachUse_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("8 deep, 10 each") << 10 << 8 << true;
    // Forms of fewer than ten operators, in which Poppler never asks whether to stop: sixty
    // million fills that a render against the number of its polls would have let through.
    QTest::newRow("13 deep, 4 each") << 4 << 13 << true;
    QTest::newRow("2 deep, 300 each") << 300 << 2 << false;
    QTest::newRow("2 deep, 10000 each") << 10000 << 2 << true;
    QTest::newRow("4 deep, 10 each") << 10 << 4 << false;
}

// Forms drawn inside forms count at each use with their own content, and a page past the budget
// is refused before Poppler draws or reads anything of it.
void TestPdfContentBudget::formsAreCountedAtEachUse()
{
    QFETCH(int, width);
    QFETCH(int, depth);
    QFETCH(bool, damaged);

    PdfBuilder builder;
    builder.addPage();
    builder.addText(0, QPointF(72, 72), 12, QStringLiteral("Hello"));
    builder.addNestedFills(0, width, depth);
    const LoadedPage loaded = loadPage(builder, m_folder.path(),
                                       QStringLiteral("forms%1x%2.pdf").arg(width).arg(depth));
    QVERIFY(loaded.page);
    const Model::Page* page = loaded.page.get();

    const Model::Page::AbortCheck goOn = [] {
        return false;
    };
    QCOMPARE(page->characters(goOn).isEmpty(), damaged);
    if (damaged) {
        const quint64 polled = Model::PdfPage::abortCheckCounts().asked;
        QVERIFY(page->render(1, 1, Rotation0, QRect(), goOn).isNull());
        QCOMPARE(Model::PdfPage::abortCheckCounts().asked, polled);
        QCOMPARE(page->textFromTextBoxes(QRectF(QPointF(), page->size())), QString());
    } else {
        QCOMPARE(page->search(QStringLiteral("Hello"), false, false).size(), 1);
    }
}

void TestPdfContentBudget::realHeavyPagesAreWithinTheBudgets_data()
{
    QTest::addColumn<MakePdf>("make");
    QTest::newRow("scatter of 200k points")
        << MakePdf([] { return HeavyPages::markerPlot(200'000); });
    QTest::newRow("scatter of 300k points")
        << MakePdf([] { return HeavyPages::markerPlot(300'000); });
    QTest::newRow("line of 2M points") << MakePdf([] { return HeavyPages::polyline(2'000'000); });
    QTest::newRow("R plot of 1M points")
        << MakePdf([] { return HeavyPages::pointRectangles(1'000'000); });
    QTest::newRow("map of 60k labels") << MakePdf([] { return HeavyPages::labelMap(60'000); });
    QTest::newRow("map of 60k labels in a Type 3 font")
        << MakePdf([] { return HeavyPages::labelMap(60'000, true); });
}

// Pages that real tools make and that Poppler draws and reads within a minute and a gigabyte are
// counted within both budgets: drawn, and with their text.
void TestPdfContentBudget::realHeavyPagesAreWithinTheBudgets()
{
    QFETCH(MakePdf, make);

    const QString path = m_folder.filePath(QStringLiteral("heavy.pdf"));
    QVERIFY(writeFile(path, make()));
    const Model::PdfContentCosts::Count count = contentCountOf(path);
    QCOMPARE(count.outcome, Model::PdfContentCosts::Outcome::Counted);
    QVERIFY2(count.cost.allowsDrawing() && count.cost.allowsText(),
             qPrintable(QStringLiteral("%1 operations, %2 bytes shown")
                            .arg(count.cost.operations)
                            .arg(count.cost.shownBytes)));
}

void TestPdfContentBudget::pagesTooManyObjectsToCountAreDrawn_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<bool>("counted");
    QTest::newRow("5,000 images") << 5'000 << true;
    QTest::newRow("20,000 images") << 20'000 << false;
}

// A page whose objects are too many for the count to keep is drawn by the render that stops,
// not refused; one within is counted.
void TestPdfContentBudget::pagesTooManyObjectsToCountAreDrawn()
{
    QFETCH(int, images);
    QFETCH(bool, counted);

    const QString name = QStringLiteral("mosaic%1.pdf").arg(images);
    const QString path = m_folder.filePath(name);
    QVERIFY(writeFile(path, HeavyPages::imageMosaic(images)));
    QCOMPARE(contentCountOf(path).outcome,
             counted ? Model::PdfContentCosts::Outcome::Counted
                     : Model::PdfContentCosts::Outcome::Uncounted);

    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    const QImage image = page->render(36, 36, Rotation0, QRect());
    QVERIFY(!image.isNull());
    // The last image drawn, at the bottom left in PDF's space.
    QVERIFY(image.pixelColor(4, image.height() - 5) != QColor(Qt::white));
}

// A map of sixty thousand labels, 660 kB of text, is read as Poppler reads it (which keeps the
// first fifty thousand glyphs as small as these).
void TestPdfContentBudget::aMapOfLabelsIsSearched()
{
    const QString path = m_folder.filePath(QStringLiteral("map.pdf"));
    QVERIFY(writeFile(path, HeavyPages::labelMap(60'000)));
    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    QCOMPARE(page->search(QStringLiteral("Place 5000"), false, false).size(), 1);
}

void TestPdfContentBudget::hostilePagesAreCountedAsPopplerReadsThem_data()
{
    using HeavyPages::Hostile;
    QTest::addColumn<Hostile>("shape");
    QTest::newRow("inner page count that lies") << Hostile::LyingNodeCount;
    QTest::newRow("root page count 1.0") << Hostile::RealRootCount;
    QTest::newRow("one appearance state, none named") << Hostile::SingleStateAppearance;
    QTest::newRow("inline image data touching EI") << Hostile::DataTouchingImageEnd;
    QTest::newRow("forms of a soft mask") << Hostile::SoftMaskGroup;
    QTest::newRow("Type 3 glyph procedure") << Hostile::Type3Glyph;
    QTest::newRow("TJ array of 5M numbers") << Hostile::HugeTextArray;
}

// Pages whose work lies where only Poppler's own reading of the page finds it are counted as
// Poppler reads them, and refused before Poppler draws or reads anything.
void TestPdfContentBudget::hostilePagesAreCountedAsPopplerReadsThem()
{
    QFETCH(HeavyPages::Hostile, shape);

    const QString path = m_folder.filePath(QStringLiteral("hostile.pdf"));
    QVERIFY(writeFile(path, HeavyPages::hostile(shape)));
    const Model::PdfContentCosts::Count count = contentCountOf(path);
    QCOMPARE(count.outcome, Model::PdfContentCosts::Outcome::Counted);
    QVERIFY(!count.cost.allowsDrawing());

    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    const Model::Page::AbortCheck goOn = [] {
        return false;
    };
    const quint64 polled = Model::PdfPage::abortCheckCounts().asked;
    QVERIFY(page->render(36, 36, Rotation0, QRect(), goOn).isNull());
    QVERIFY(page->characters(goOn).isEmpty());
    QCOMPARE(Model::PdfPage::abortCheckCounts().asked, polled);
}

ZELMORA_TEST_MAIN(TestPdfContentBudget)

#include "tst_pdfcontentbudget.moc"
