/*
 * Checks printing, saving and single-page PDF export of a DocumentView by writing small PDFs with
 * PdfBuilder, running the view's operation, then loading the result through the PDF document
 * factory and probing rendered pixels. A numbered document puts a black bar in a slot that depends
 * on the page number, so rendering a printed sheet tells which source page landed on it.
 * AtPrintedPage lets a test run code while a print is under way, which is how destroying the view,
 * reloading and nested printing are tried mid-print. Save and export failures are checked by what
 * they leave on disk as well as by their return value.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/atprintedpage.h"
#include "viewer/documentview.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <functional>
#include <memory>

#include <QDir>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace zelmora;
using namespace zelmora::Test;
using zelmora::Test::PdfBuilder;

namespace {

// A PDF printer renders at 1200 dpi whatever its resolution, so printed pages are kept small.
const QSizeF smallPage(80.0, 230.0);

// Page n (1-based) of a numbered document has a black bar in slot n, so a printed sheet tells
// which page it shows.
QRectF slotRect(int page)
{
    // Page n's bar runs from y = 20n to 20n + 10, so page 3 covers 60 to 70 with its centre at
    // (40, 65); on the 230-point page the tenth slot still ends at 210.
    return QRectF(20.0, 20.0 * page, 40.0, 10.0);
}

// A grey level below 64 of 255 counts as black, which tolerates antialiasing at the bar's centre.
bool isBlack(const QImage& image, const QPoint& point)
{
    return qGray(image.pixel(point)) < 64;
}

// The builder is returned unsaved so a caller can add more pages before writing it.
PdfBuilder numberedDocument(int pageCount)
{
    PdfBuilder builder;
    for (int page = 1; page <= pageCount; ++page) {
        builder.fillRect(builder.addPage(smallPage), slotRect(page));
    }
    return builder;
}

// Each way a save must fail without touching the target or leaving files behind; the row chooses
// how failedSaveLeavesTarget prepares the folder.
enum class SaveFailure {
    MissingFolder,
    ReadOnlyFolderNewFile,
    ReadOnlyFolderExistingFile,
    ReadOnlyExistingFile,
};

} // namespace

// Lets QTest data columns and QFETCH carry the enum.
Q_DECLARE_METATYPE(SaveFailure)

class TestDocumentViewPrint : public QObject
{
    Q_OBJECT

private slots:
    void printsItsPagesUnderItsName();
    void destroyingTheViewStopsThePrint();
    void reloadWaitsUntilPrintingEnds();
    void badInput();

    void save_data();
    void save();
    void failedSaveLeavesTarget_data();
    void failedSaveLeavesTarget();

    void exportPageToPdf_data();
    void exportPageToPdf();
    void exportRejects_data();
    void exportRejects();

private:
    QString write(const PdfBuilder& builder, const QString& name) const
    {
        return builder.saveIn(m_dir.path(), name);
    }

    // A portrait sheet without margins at 72 dpi, so that points are pixels.
    QString setUpPrinter(QPrinter& printer, const QString& name,
                         const QPageSize& sheet = QPageSize(QPageSize::Letter)) const
    {
        const QString path = m_dir.filePath(name);
        // PDF output writes every sheet to a file that load can read back and render.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(72);
        printer.setPageSize(sheet);
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setFullPage(true);
        return path;
    }

    std::unique_ptr<Model::Document> load(const QString& path) const
    {
        // The ini file in the temporary folder is never written, so the factory is handed an empty
        // set of settings.
        const QSettings settings(m_dir.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
        return std::unique_ptr<Model::Document>(loadPdfDocument(path, settings));
    }

    // At 72 dpi one point is one pixel, so slotRect centres can be used directly as pixel
    // positions; a page that fails to load gives a null image.
    static QImage render(const Model::Document& document, int index, qreal resolution = 72.0)
    {
        const std::unique_ptr<Model::Page> page(document.page(index));
        return page ? page->render(resolution, resolution, Rotation0, QRect()) : QImage();
    }

    // The pages of a numbered document shown on the printed sheets, in order.
    static QList<int> shownPages(const Model::Document& document)
    {
        // Each sheet is probed at all ten slot centres in slot order, so a sheet that showed
        // several pages would add several numbers and the list would reveal it.
        QList<int> shown;
        for (int index = 0; index < document.numberOfPages(); ++index) {
            const QImage sheet = render(document, index);
            for (int page = 1; page <= 10; ++page) {
                if (isBlack(sheet, slotRect(page).center().toPoint())) {
                    shown.append(page);
                }
            }
        }
        return shown;
    }

    // An empty size stands for a page the document could not give.
    static QSizeF pageSize(const Model::Document& document, int index)
    {
        const std::unique_ptr<Model::Page> page(document.page(index));
        return page ? page->size() : QSizeF();
    }

    QTemporaryDir m_dir;
};

// The view prints its own pages under its file's name. How the printer places pages, retries
// one that fails and stops when canceled is the document printer's own.
void TestDocumentViewPrint::printsItsPagesUnderItsName()
{
    DocumentView view;
    QVERIFY(view.open(write(numberedDocument(5), QStringLiteral("range.pdf"))));

    QPrinter printer;
    const QString output = setUpPrinter(printer, QStringLiteral("range-out.pdf"));
    // Only pages 2 to 4 of the five are asked for, so shownPages must find exactly those three
    // bars.
    printer.setFromTo(2, 4);
    QString label;
    const AtPrintedPage first(
        &view, 1, [&view, &label]() { label = view.findChild<QProgressDialog*>()->labelText(); });

    QVERIFY(view.print(&printer));
    QVERIFY(first.ran());
    // The label names the file without its directory or suffix: range.pdf becomes 'range'.
    QCOMPARE(label, QStringLiteral("Printing 'range'..."));
    const auto document = load(output);
    QVERIFY(document);
    QCOMPARE(shownPages(*document), (QList<int> {2, 3, 4}));
}

void TestDocumentViewPrint::destroyingTheViewStopsThePrint()
{
    auto view = std::make_unique<DocumentView>();
    QVERIFY(view->open(write(numberedDocument(5), QStringLiteral("closed.pdf"))));

    QPrinter printer;
    const QString output = setUpPrinter(printer, QStringLiteral("closed-out.pdf"));
    // The raw pointer keeps the call going after the callback resets the unique_ptr; print then
    // has to notice the view is gone and return false.
    DocumentView* const printing = view.get();
    const AtPrintedPage second(printing, 1, [&view]() { view.reset(); });

    QVERIFY(!printing->print(&printer));
    QVERIFY(second.ran());
    QVERIFY(!view);
    const auto document = load(output);
    QVERIFY(document);
    // Only the sheet printed before the view was destroyed reaches the file.
    QCOMPARE(shownPages(*document), QList<int> {1});
}

void TestDocumentViewPrint::reloadWaitsUntilPrintingEnds()
{
    const QString path = write(numberedDocument(5), QStringLiteral("reload.pdf"));
    DocumentView view;
    QVERIFY(view.open(path));
    QSignalSpy changed(&view, &DocumentView::documentChanged);

    QPrinter printer;
    const QString output = setUpPrinter(printer, QStringLiteral("reload-out.pdf"));
    QPrinter otherPrinter;
    setUpPrinter(otherPrinter, QStringLiteral("reload-nested.pdf"));
    // Each outcome starts at the opposite of what is expected, so a callback that never ran cannot
    // pass the checks.
    bool refreshed = true;
    bool opened = true;
    bool printedNested = true;
    qsizetype changesWhilePrinting = -1;
    const AtPrintedPage second(&view, 1, [&]() {
        // Calling the slot directly stands for the auto-refresh timer firing in the middle of
        // printing.
        QVERIFY(QMetaObject::invokeMethod(&view, "onAutoRefreshTimeout"));
        refreshed = view.refresh();
        opened = view.open(path);
        printedNested = view.print(&otherPrinter);
        changesWhilePrinting = changed.count();
    });

    QVERIFY(view.print(&printer));
    QVERIFY(second.ran());
    QVERIFY(!refreshed);
    QVERIFY(!opened);
    QVERIFY(!printedNested);
    // No documentChanged fires while printing, so the pages being printed are never replaced under
    // the printer.
    QCOMPARE(changesWhilePrinting, 0);

    const auto document = load(output);
    QVERIFY(document);
    QCOMPARE(document->numberOfPages(), 5);

    // The automatic reload held off while printing comes once printing is over.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(view.numberOfPages(), 5);
}

void TestDocumentViewPrint::badInput()
{
    // A view that never opened a document refuses all three operations.
    DocumentView empty;
    QPrinter printer;
    setUpPrinter(printer, QStringLiteral("empty-out.pdf"));
    QVERIFY(!empty.print(&printer));
    QVERIFY(!empty.save(m_dir.filePath(QStringLiteral("empty-saved.pdf")), false));
    QVERIFY(!empty.exportPageToPdf(1, m_dir.filePath(QStringLiteral("empty-page.pdf"))));
}

void TestDocumentViewPrint::save_data()
{
    QTest::addColumn<bool>("withChanges");
    QTest::addColumn<bool>("existingTarget");

    QTest::newRow("without changes") << false << false;
    QTest::newRow("with changes") << true << false;
    QTest::newRow("over an existing file") << false << true;
}

void TestDocumentViewPrint::save()
{
    QFETCH(bool, withChanges);
    QFETCH(bool, existingTarget);

    PdfBuilder builder = numberedDocument(2);
    // A third page of a different size lets the saved copy show that page sizes survive as well as
    // page content.
    builder.addPage(QSizeF(300.0, 400.0));
    DocumentView view;
    QVERIFY(view.open(write(builder, QStringLiteral("source.pdf"))));

    const QString target
        = m_dir.filePath(QStringLiteral("saved-%1.pdf").arg(QTest::currentDataTag()));
    if (existingTarget) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The target is filled with 100000 bytes that are not a PDF, so the later load only
        // succeeds if the save replaced them.
        file.write(QByteArray(100000, 'x'));
    }
    QVERIFY(view.save(target, withChanges));

    const auto document = load(target);
    QVERIFY(document);
    QCOMPARE(document->numberOfPages(), 3);
    QCOMPARE(pageSize(*document, 2), QSizeF(300.0, 400.0));
    // Page index 1 is the second numbered page, so its bar must sit in slot 2.
    QVERIFY(isBlack(render(*document, 1), slotRect(2).center().toPoint()));
}

void TestDocumentViewPrint::failedSaveLeavesTarget_data()
{
    QTest::addColumn<SaveFailure>("failure");

    QTest::newRow("missing folder") << SaveFailure::MissingFolder;
    QTest::newRow("read-only folder, new file") << SaveFailure::ReadOnlyFolderNewFile;
    QTest::newRow("read-only folder, existing file") << SaveFailure::ReadOnlyFolderExistingFile;
    QTest::newRow("read-only existing file") << SaveFailure::ReadOnlyExistingFile;
}

void TestDocumentViewPrint::failedSaveLeavesTarget()
{
    QFETCH(SaveFailure, failure);

    DocumentView view;
    QVERIFY(view.open(write(numberedDocument(2), QStringLiteral("keep.pdf"))));

    // A fresh folder per row keeps permission changes and leftovers away from the shared test
    // folder.
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing"));
    const QString target = failure == SaveFailure::MissingFolder
        ? QDir(missing).filePath(QStringLiteral("saved.pdf"))
        : folder.filePath(QStringLiteral("saved.pdf"));
    const bool existing = failure == SaveFailure::ReadOnlyFolderExistingFile
        || failure == SaveFailure::ReadOnlyExistingFile;
    const QByteArray original("an earlier file that must survive");
    if (existing) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
    }

    // Read and execute without write lets the folder be listed and entered but no entry be
    // created, renamed or removed in it.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions folderPermissions = QFile::permissions(folder.path());
    // The guard restores the permissions even when QVERIFY or QSKIP leaves early, so QTemporaryDir
    // can still delete the folder.
    const auto restore = qScopeGuard([&folder, folderPermissions]() {
        QFile::setPermissions(folder.path(), folderPermissions);
    });
    switch (failure) {
    case SaveFailure::ReadOnlyFolderNewFile:
    case SaveFailure::ReadOnlyFolderExistingFile: {
        QVERIFY(QFile::setPermissions(folder.path(), readOnly));
        QFile probe(folder.filePath(QStringLiteral("probe")));
        // Some processes are not held back by permission bits; if the probe can still create a
        // file, the row's premise does not hold and it is skipped.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("This process may write into a read-only folder");
        }
        break;
    }
    case SaveFailure::ReadOnlyExistingFile: {
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        QFile probe(target);
        if (probe.open(QIODevice::Append)) {
            QSKIP("This process may write into a read-only file");
        }
        break;
    }
    default:
        break;
    }
    // Hidden entries are listed too, so a hidden temporary file left by a failed save would make
    // the two lists differ.
    const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden);

    QVERIFY(!view.save(target, false));

    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    if (existing) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
    } else {
        QVERIFY(!QFile::exists(target));
    }
}

void TestDocumentViewPrint::exportPageToPdf_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("imageWidth");

    // imageWidth is the width in pixels of the one image embedded in the export; the resolution
    // falls as the page grows longer, e.g. 612 points at 144 dpi is 612 / 72 × 144 = 1224 pixels
    // and 720 points at 24 dpi is 240.
    QTest::newRow("US Letter at 144 dpi") << QSizeF(612.0, 792.0) << 1224;
    QTest::newRow("poster 3000 points long at 98 dpi") << QSizeF(720.0, 3000.0) << 980;
    QTest::newRow("20000 points long at 24 dpi") << QSizeF(720.0, 20000.0) << 240;
}

void TestDocumentViewPrint::exportPageToPdf()
{
    QFETCH(QSizeF, size);
    QFETCH(int, imageWidth);

    PdfBuilder builder = numberedDocument(1);
    // Page 2 gets a black block over its left half and top quarter, so rendering the export shows
    // whether the content kept its place.
    builder.fillRect(builder.addPage(size),
                     QRectF(0.0, 0.0, size.width() / 2.0, size.height() / 4.0));
    DocumentView view;
    QVERIFY(view.open(write(builder, QStringLiteral("export.pdf"))));

    const QString output = m_dir.filePath(QStringLiteral("export-out.pdf"));
    QVERIFY(view.exportPageToPdf(2, output));

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<int> widths;
    QRegularExpressionMatchIterator match
        = QRegularExpression(QStringLiteral("/Width (\\d+)")).globalMatch(file.readAll());
    while (match.hasNext()) {
        widths.append(match.next().captured(1).toInt());
    }
    QCOMPARE(widths, QList<int> {imageWidth});

    const auto document = load(output);
    QVERIFY(document);
    QCOMPARE(document->numberOfPages(), 1);
    const QSizeF exported = pageSize(*document, 0);
    // The exported page must keep the source page's size to within one point.
    QVERIFY2(qAbs(exported.width() - size.width()) < 1.0
                 && qAbs(exported.height() - size.height()) < 1.0,
             qPrintable(QStringLiteral("%1 x %2").arg(exported.width()).arg(exported.height())));

    // The scale renders every row to 800 pixels tall; for the 3000-point poster that is 0.2667,
    // about 19.2 dpi, giving a 192 × 800 image.
    const qreal scale = 800.0 / size.height();
    const QImage image = render(*document, 0, 72.0 * scale);
    // Maps fractions of the page to pixels: (0.25, 0.125) is inside the black block, (0.75, 0.125)
    // is in the right half and (0.25, 0.5) is below the top quarter.
    const auto at = [scale, size](qreal x, qreal y) {
        return QPoint(qRound(x * size.width() * scale), qRound(y * size.height() * scale));
    };
    QVERIFY(isBlack(image, at(0.25, 0.125)));
    QVERIFY(!isBlack(image, at(0.75, 0.125)));
    QVERIFY(!isBlack(image, at(0.25, 0.5)));
}

void TestDocumentViewPrint::exportRejects_data()
{
    QTest::addColumn<int>("pageNumber");
    QTest::addColumn<QString>("fileName");

    // Pages are numbered from 1, so 0 and 3 both lie outside the two-page document.
    QTest::newRow("page 0") << 0 << QStringLiteral("page0.pdf");
    QTest::newRow("page past the end") << 3 << QStringLiteral("page3.pdf");
    QTest::newRow("empty path") << 1 << QString();
    QTest::newRow("missing folder") << 1 << QStringLiteral("missing/page.pdf");
}

void TestDocumentViewPrint::exportRejects()
{
    QFETCH(int, pageNumber);
    QFETCH(QString, fileName);

    DocumentView view;
    QVERIFY(view.open(write(numberedDocument(2), QStringLiteral("reject.pdf"))));
    // An empty file name passes a null path, for which there is no file to look for afterwards.
    const QString path = fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    QVERIFY(!view.exportPageToPdf(pageNumber, path));
    if (!path.isEmpty()) {
        QVERIFY(!QFile::exists(path));
    }
}

ZELMORA_TEST_MAIN(TestDocumentViewPrint)
#include "tst_documentviewprint.moc"
