/*
 * Prints lists of model pages to PDF files through QPrinter with DocumentPrinter, then loads each
 * file back through the PDF loader and renders its sheets to check what was printed. The Pages
 * helper owns FakePage objects and passes the printer a non-owning pointer list. setUpPrinter
 * gives a marginless 72 dpi sheet, so sheet points equal pixels of the read-back image. shownPages
 * finds the numbered slot that is black on each sheet. The tests cover page ranges, fit to page,
 * the fallback when a page will not render, cancelling through the progress dialog, refusing a
 * nested print, and bad arguments.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/atprintedpage.h"
#include "tests/viewer/signallog.h"
#include "viewer/documentprinter.h"
#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <functional>
#include <memory>
#include <vector>

#include <QPrinter>
#include <QProgressDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// A PDF printer renders at 1200 dpi whatever its resolution, so printed pages are kept small.
const QSizeF smallPage(80.0, 230.0);
// The resolution the fake pages record when they are rendered at the printer's own resolution. The
// expected render-call lists in pageThatCannotBeRendered compare against it.
constexpr qreal printerResolution = 1200.0;

// Page n (1-based) of a numbered document has a black bar in slot n, so a printed sheet tells
// which page it shows.
QRectF slotRect(int page)
{
    // Slot n starts at y = 20n. For example, page 3 gives (20, 60, 40, 10), whose centre is (40,
    // 65). Slot 10 ends at y 210, which is still inside the 230-point page.
    return QRectF(20.0, 20.0 * page, 40.0, 10.0);
}

// Turns a rectangle in points into fractions of the page size, the form setContentRect takes. For
// example, slotRect(1) on an 80 by 230 page becomes about (0.25, 0.087, 0.5, 0.043).
QRectF fractionsOf(const QRectF& rect, const QSizeF& size)
{
    return QRectF(rect.x() / size.width(), rect.y() / size.height(), rect.width() / size.width(),
                  rect.height() / size.height());
}

bool isBlack(const QImage& image, const QPoint& point)
{
    // A pixel counts as black when its grey level is below 64 of 255. The probes sit at slot
    // centres or well inside filled areas.
    return qGray(image.pixel(point)) < 64;
}

// Model pages owned by the test, handed to the printer as the plain list a view keeps.
class Pages
{
public:
    // The returned pointer stays valid while this Pages object lives. When the vector grows it
    // moves the unique_ptrs, not the pages they own.
    FakePage* add(const QSizeF& size = smallPage)
    {
        m_pages.push_back(std::make_unique<FakePage>(size));
        return m_pages.back().get();
    }

    // Page n shows slot n.
    static Pages numbered(int count)
    {
        Pages pages;
        for (int page = 1; page <= count; ++page) {
            // Each page's only content is its slot, so a sheet shows the page's number as a
            // position.
            pages.add()->setContentRect(fractionsOf(slotRect(page), smallPage));
        }
        return pages;
    }

    // The list does not own the pages, so the Pages object must outlive the print call.
    QList<Model::Page*> list() const
    {
        QList<Model::Page*> list;
        for (const auto& page : m_pages) {
            list.append(page.get());
        }
        return list;
    }

    FakePage* at(int index) const { return m_pages.at(std::size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<FakePage>> m_pages;
};

} // namespace

// Printing pages to PDF files, read back through the PDF back end; the model pages are fakes
// that say which page a sheet shows and record how they were rendered. A view destroyed while it
// prints, its pages with it, is the document view's case.
class TestDocumentPrinter : public QObject
{
    Q_OBJECT

private slots:
    void printsTheRange_data();
    void printsTheRange();
    void fitToPage_data();
    void fitToPage();
    void pageThatCannotBeRendered_data();
    void pageThatCannotBeRendered();
    void cancelAbortsTheJob();
    void secondPrintIsRefusedWhilePrinting();
    void badInput();

private:
    // A portrait sheet without margins at 72 dpi, so that points are pixels.
    QString setUpPrinter(QPrinter& printer, const QString& name,
                         const QPageSize& sheet = QPageSize(QPageSize::Letter)) const
    {
        const QString path = m_dir.filePath(name);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(72);
        printer.setPageSize(sheet);
        printer.setPageOrientation(QPageLayout::Portrait);
        // With full-page mode there are no margins, so the sheet's origin is the paper's origin
        // and the pixel probes line up with page points.
        printer.setFullPage(true);
        return path;
    }

    std::unique_ptr<Model::Document> load(const QString& path) const
    {
        // The loader's settings come from a file in the test's temporary directory rather than the
        // user's settings.
        const QSettings settings(m_dir.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
        return std::unique_ptr<Model::Document>(loadPdfDocument(path, settings));
    }

    static QImage sheet(const Model::Document& document, int index)
    {
        const std::unique_ptr<Model::Page> page(document.page(index));
        // Rendering at 72 dpi matches the printer setup, so one point becomes one pixel. A missing
        // page yields a null image.
        return page ? page->render(72.0, 72.0, Rotation0, QRect()) : QImage();
    }

    // The pages of a numbered document shown on the printed sheets, in order.
    QList<int> shownPages(const QString& path) const
    {
        const auto document = load(path);
        QList<int> shown;
        for (int index = 0; document && index < document->numberOfPages(); ++index) {
            const QImage image = sheet(*document, index);
            // Every sheet is checked at all ten slots, so a sheet that shows two pages, or none,
            // changes the list.
            for (int page = 1; page <= 10; ++page) {
                if (isBlack(image, slotRect(page).center().toPoint())) {
                    shown.append(page);
                }
            }
        }
        return shown;
    }

    QTemporaryDir m_dir;
};

void TestDocumentPrinter::printsTheRange_data()
{
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<QList<int>>("printedPages");

    // A range of 0 to 0 leaves QPrinter without a range, so the whole document prints.
    QTest::newRow("all pages") << 0 << 0 << QList<int> {1, 2, 3, 4, 5};
    QTest::newRow("2 to 4") << 2 << 4 << QList<int> {2, 3, 4};
    QTest::newRow("one page") << 3 << 3 << QList<int> {3};
    // A range that runs past the fifth page is cut off at the last page.
    QTest::newRow("past the end") << 4 << 9 << QList<int> {4, 5};
}

void TestDocumentPrinter::printsTheRange()
{
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(QList<int>, printedPages);

    const Pages pages = Pages::numbered(5);
    QPrinter printer;
    const QString output = setUpPrinter(printer, QStringLiteral("range.pdf"));
    printer.setFromTo(fromPage, toPage);

    DocumentPrinter documentPrinter(nullptr);
    QVERIFY(documentPrinter.print(&printer, pages.list(), QStringLiteral("Range")));
    QCOMPARE(shownPages(output), printedPages);
    const auto document = load(output);
    QVERIFY(document);
    // The count must match exactly, so no blank sheets are added.
    QCOMPARE(document->numberOfPages(), printedPages.size());
}

void TestDocumentPrinter::fitToPage_data()
{
    QTest::addColumn<bool>("fitToPage");
    QTest::addColumn<QPoint>("black");
    QTest::addColumn<QPoint>("white");

    // A landscape page twice as wide as the sheet, black from (60, 20) to (100, 60).
    QTest::newRow("true size") << false << QPoint(80, 40) << QPoint(40, 20);
    // The sheet is 100 by 150 points and the page is 200 by 100. At true size the sheet shows the
    // page's left half, where the square covers (60..100, 20..60). Fitting scales by 0.5, which
    // moves the square to (30..50, 10..30).
    QTest::newRow("fit to page halves it") << true << QPoint(40, 20) << QPoint(80, 40);
}

void TestDocumentPrinter::fitToPage()
{
    QFETCH(bool, fitToPage);
    QFETCH(QPoint, black);
    QFETCH(QPoint, white);

    const QSizeF size(200.0, 100.0);
    Pages pages;
    // A 40-point square whose right edge lies on the sheet's right edge when printed at true size.
    pages.add(size)->setContentRect(fractionsOf(QRectF(60.0, 20.0, 40.0, 40.0), size));
    QPrinter printer;
    const QString output = setUpPrinter(
        printer, QStringLiteral("landscape.pdf"),
        QPageSize(QSizeF(100.0, 150.0), QPageSize::Point, QString(), QPageSize::ExactMatch));

    PrintOptions options;
    options.fitToPage = fitToPage;
    DocumentPrinter documentPrinter(nullptr);
    QVERIFY(documentPrinter.print(&printer, pages.list(), QStringLiteral("Landscape"), options));

    const auto document = load(output);
    QVERIFY(document);
    QCOMPARE(document->numberOfPages(), 1);
    const QImage image = sheet(*document, 0);
    QVERIFY(isBlack(image, black));
    QVERIFY(!isBlack(image, white));
}

void TestDocumentPrinter::pageThatCannotBeRendered_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QList<qreal>>("resolutions");
    QTest::addColumn<bool>("printed");

    // The renderer refuses images more than 32767 pixels wide, so the first two are not asked at
    // the printer's resolution; the retry renders at 72 dpi.
    const QList<qreal> both {printerResolution, 72.0};
    QTest::newRow("renders at the printer's resolution")
        << smallPage << false << QList<qreal> {printerResolution} << true;
    // The page is 2400 points wide, which at 1200 dpi is 2400 / 72 × 1200 = 40000 pixels, more
    // than 32767. It is therefore asked only at 72 dpi, where it is 2400 pixels.
    QTest::newRow("renders at the lower resolution")
        << QSizeF(2400.0, 50.0) << false << QList<qreal> {72.0} << true;
    // Even at 72 dpi this page is 40000 pixels wide, so no render is asked for at all.
    QTest::newRow("too large for either")
        << QSizeF(40000.0, 50.0) << false << QList<qreal> {} << false;
    QTest::newRow("fails at either") << smallPage << true << both << false;
}

void TestDocumentPrinter::pageThatCannotBeRendered()
{
    QFETCH(QSizeF, size);
    QFETCH(bool, failing);
    QFETCH(QList<qreal>, resolutions);
    QFETCH(bool, printed);

    Pages pages = Pages::numbered(1);
    FakePage* tried = pages.add(size);
    // The middle page's content is a 60 by 25 point block at its top-left corner, which is probed
    // after printing.
    tried->setContentRect(fractionsOf(QRectF(0.0, 0.0, 60.0, 25.0), size));
    tried->setFailing(failing);
    pages.add()->setContentRect(fractionsOf(slotRect(3), smallPage));
    QPrinter printer;
    const QString output = setUpPrinter(printer, QStringLiteral("unrenderable.pdf"));

    DocumentPrinter documentPrinter(nullptr);
    QCOMPARE(documentPrinter.print(&printer, pages.list(), QStringLiteral("Wide")), printed);

    QList<qreal> asked;
    for (const FakePage::RenderCall& call : tried->renderCalls()) {
        QCOMPARE(call.verticalResolution, call.horizontalResolution);
        QCOMPARE(call.rotation, Rotation0);
        asked.append(call.horizontalResolution);
    }
    QCOMPARE(asked, resolutions);
    // A page that cannot be rendered ends the job.
    QCOMPARE(pages.at(2)->renderCallCount(), printed ? 1 : 0);
    // Page 1 was printed before the failure, and it stays in the file.
    const QList<int> shown = printed ? QList<int> {1, 3} : QList<int> {1};
    QCOMPARE(shownPages(output), shown);
    if (printed && size != smallPage) {
        // The image made at the lower resolution still covers the page at its true size.
        const auto document = load(output);
        QVERIFY(document);
        const QImage image = sheet(*document, 1);
        // The block is 60 by 25 points. Point (50, 20) lies inside it, while (70, 20) is past its
        // width and (50, 35) is past its height, so the 72 dpi image was drawn at the page's true
        // size.
        QVERIFY(isBlack(image, QPoint(50, 20)));
        QVERIFY(!isBlack(image, QPoint(70, 20)));
        QVERIFY(!isBlack(image, QPoint(50, 35)));
    }
}

void TestDocumentPrinter::cancelAbortsTheJob()
{
    const Pages pages = Pages::numbered(4);
    QPrinter printer;
    const QString output = setUpPrinter(printer, QStringLiteral("cancel.pdf"));
    QWidget owner;
    // Allocated on the heap and owned by the owner widget as its parent. The progress dialog is
    // looked up among the owner's children.
    auto* documentPrinter = new DocumentPrinter(&owner);

    QString label;
    const AtPrintedPage second(&owner, 1, [&owner, &label]() {
        auto* dialog = owner.findChild<QProgressDialog*>();
        label = dialog->labelText();
        // Cancelling the dialog mid-job makes print return false.
        dialog->cancel();
    });

    QVERIFY(!documentPrinter->print(&printer, pages.list(), QStringLiteral("Printing four")));
    QVERIFY(second.ran());
    QCOMPARE(label, QStringLiteral("Printing four"));
    // The progress dialog is gone as soon as print returns.
    QVERIFY(owner.findChild<QProgressDialog*>() == nullptr);
    QVERIFY(!documentPrinter->isPrinting());
    // A PDF printer cannot abort: the file keeps what was printed before the cancel.
    QCOMPARE(shownPages(output), QList<int> {1});
}

void TestDocumentPrinter::secondPrintIsRefusedWhilePrinting()
{
    const Pages pages = Pages::numbered(3);
    QPrinter printer;
    const QString output = setUpPrinter(printer, QStringLiteral("first.pdf"));
    QPrinter otherPrinter;
    setUpPrinter(otherPrinter, QStringLiteral("second.pdf"));
    QWidget owner;
    auto* documentPrinter = new DocumentPrinter(&owner);
    SignalLog log(documentPrinter, DocumentPrinter::staticMetaObject);

    bool printingMeanwhile = false;
    bool printedSecond = true;
    bool printingAfterSecond = false;
    const AtPrintedPage second(&owner, 1, [&]() {
        printingMeanwhile = documentPrinter->isPrinting();
        // A print started from inside a running job, on another printer, must be refused while the
        // first job keeps printing.
        printedSecond = documentPrinter->print(&otherPrinter, pages.list(), QString());
        printingAfterSecond = documentPrinter->isPrinting();
    });

    QVERIFY(documentPrinter->print(&printer, pages.list(), QStringLiteral("First")));
    QVERIFY(second.ran());
    QVERIFY(printingMeanwhile);
    QVERIFY(!printedSecond);
    QVERIFY(printingAfterSecond);
    QVERIFY(!documentPrinter->isPrinting());
    // Exactly one change to true and one back to false. The refused nested call emits nothing.
    QCOMPARE(log.entries(),
             (QStringList {QStringLiteral("printingChanged(true)"),
                           QStringLiteral("printingChanged(false)")}));
    // The refused call did not disturb the first job, which printed all three pages.
    QCOMPARE(shownPages(output), (QList<int> {1, 2, 3}));
}

void TestDocumentPrinter::badInput()
{
    const Pages pages = Pages::numbered(1);
    QPrinter printer;
    setUpPrinter(printer, QStringLiteral("bad.pdf"));
    DocumentPrinter documentPrinter(nullptr);
    SignalLog log(&documentPrinter, DocumentPrinter::staticMetaObject);

    // A null printer and, on the next line, an empty page list are both refused before any
    // printing starts, so no signal is logged.
    QVERIFY(!documentPrinter.print(nullptr, pages.list(), QString()));
    QVERIFY(!documentPrinter.print(&printer, {}, QString()));
    QCOMPARE(log.entries(), QStringList());
}

ZELMORA_TEST_MAIN(TestDocumentPrinter)

#include "tst_documentprinter.moc"
