/*
 * Checks the page-by-page PDF writer end to end: helpers build five small pages whose images go
 * into an ImageStore, PdfFileWriter receives them through addPage in a chosen order, from one
 * thread or one thread per page, and finish adds the outline and puts the file in place. The
 * result is checked with the external qpdf tool and read back through Poppler for page sizes,
 * colours, links and outline. Other cases stop before finish, leave out a page or point at a path
 * that cannot hold a file, and check that no PDF is left behind. Each case works in its own
 * subfolder of one temporary folder.
 */
#include "plugins/djvu/codecs/flate.h"
#include "plugins/djvu/pdfwriter/charactercodes.h"
#include "plugins/djvu/pdfwriter/convertedpage.h"
#include "plugins/djvu/pdfwriter/imagestore.h"
#include "plugins/djvu/pdfwriter/pdffilewriter.h"
#include "plugins/djvu/pdfwriter/pdfobjectwriter.h"
#include "tests/support/testenvironment.h"

#include <algorithm>
#include <memory>
#include <thread>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <poppler-qt6.h>

// The converter's PDF writer, which writes each page as soon as the pages before it are written
// while the others are still being converted: whatever order the pages arrive in, and from
// however many threads, the file must read back in Poppler with its pages, images, links and
// outline in place, pass qpdf's check, and appear only when it is finished.
namespace {

constexpr int pageCount = 5;

QColor pageColour(int pageIndex)
{
    // Each page gets a distinct colour: page 2 is (80, 140, 100) and page 4 is (160, 80, 100), so
    // all components stay within 0 to 255 for the five pages.
    return QColor(40 * pageIndex, 200 - 30 * pageIndex, 100);
}

// Page i is 100 + 20 i points wide, filled with pageColour(i) by one Flate RGB image from the
// store, and holds a link to the next page (the first page from the last) and one to a URI.
ConvertedPage makePage(int pageIndex, ImageStore& store)
{
    ConvertedPage page;
    page.widthPoints = 100 + 20 * pageIndex;
    page.heightPoints = 150.5;
    const QColor colour = pageColour(pageIndex);
    QByteArray pixels;
    // Four pixels of three bytes each, 12 bytes in all, fill the 2 by 2 RGB image with a single
    // colour.
    for (int i = 0; i < 4; ++i) {
        pixels += char(colour.red());
        pixels += char(colour.green());
        pixels += char(colour.blue());
    }
    ConvertedImage image;
    image.name = "Im0";
    image.encoding = ConvertedImage::Encoding::Flate;
    image.width = 2;
    image.height = 2;
    // If the store cannot take the image, the page comes back empty, and the checks on the
    // read-back file then fail.
    if (!store.append(flate(pixels, 6), &image.span))
        return {};
    page.images.push_back(image);
    // The matrix stretches the unit-square image over the whole page, for example to 180 by 150.5
    // points on page 4, so the centre pixel shows the page's colour.
    page.contents
        = flate("q " + QByteArray::number(page.widthPoints) + " 0 0 150.5 0 0 cm /Im0 Do Q", 6);
    page.links.push_back({QRectF(10, 20, 30, 40), (pageIndex + 1) % pageCount, {}});
    // The parentheses and the backslash are characters that PDF literal strings treat specially,
    // so they test how the URI is written out.
    page.links.push_back({QRectF(50, 60, 20, 10), -1, "https://example.org/(a)\\b"});
    return page;
}

std::vector<OutlineEntry> makeOutline()
{
    // Outline pages are zero-based, so this child points at index 2, which Poppler reports as page
    // 3.
    OutlineEntry child {QStringLiteral("Third"), 2, {}, {}};
    OutlineEntry first {QStringLiteral("Übersicht (1)"), 0, {}, {child}};
    // A page of -1 gives the entry no destination; describeOutline then prints the title with no
    // arrow.
    OutlineEntry nowhere {QStringLiteral("Nowhere"), -1, {}, {}};
    return {first, nowhere};
}

void describeOutline(const QVector<Poppler::OutlineItem>& items, int depth, QStringList& lines)
{
    // Depth-first: each entry is followed by its children, indented by two more spaces at each
    // level.
    for (const Poppler::OutlineItem& item : items) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + item.name();
        if (const auto destination = item.destination())
            line += QStringLiteral(" -> page %1").arg(destination->pageNumber());
        lines.append(line);
        describeOutline(item.children(), depth + 1, lines);
    }
}

} // namespace

class TestPdfFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesPagesInAnyOrder_data();
    void writesPagesInAnyOrder();
    void leavesNothingWhenNotFinished();
    void refusesAMissingPage();
    void reportsAFolderItCannotWrite();

private:
    // Shared by every case; each case makes its own subfolder, named after the case or its data
    // tag.
    QTemporaryDir m_folder;
};

void TestPdfFileWriter::writesPagesInAnyOrder_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<bool>("threads");
    QTest::newRow("in order") << QList<int> {0, 1, 2, 3, 4} << false;
    QTest::newRow("last first") << QList<int> {4, 3, 2, 1, 0} << false;
    // Page 0 comes last here, so every other page has to wait until it arrives.
    QTest::newRow("first last") << QList<int> {1, 2, 3, 4, 0} << false;
    QTest::newRow("shuffled") << QList<int> {2, 0, 4, 1, 3} << false;
    QTest::newRow("a thread a page") << QList<int> {3, 1, 4, 0, 2} << true;
}

void TestPdfFileWriter::writesPagesInAnyOrder()
{
    QFETCH(QList<int>, order);
    QFETCH(bool, threads);
    const QString folder = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/out.pdf");
    ImageStore store;
    QString error;
    QVERIFY(store.open(folder, &error));
    CharacterCodes codes;
    auto writer = std::make_unique<PdfFileWriter>(pageCount, store);
    QVERIFY2(writer->open(path, &error), qPrintable(error));
    std::vector<ConvertedPage> pages;
    for (int i = 0; i < pageCount; ++i)
        pages.push_back(makePage(i, store));
    // The elements are int rather than bool because std::vector<bool> packs bits, and the threads
    // below write to different elements at the same time.
    std::vector<int> added(pageCount, 0);
    if (threads) {
        std::vector<std::thread> running;
        for (const int index : order) {
            // The index is captured by value because the loop variable changes; each thread has
            // its own error string so that no two threads write to the same QString.
            running.emplace_back([&, index] {
                QString threadError;
                added[std::size_t(index)]
                    = writer->addPage(index, pages[std::size_t(index)], &threadError);
            });
        }
        for (std::thread& thread : running)
            thread.join();
    } else {
        for (const int index : order)
            added[std::size_t(index)] = writer->addPage(index, pages[std::size_t(index)], &error);
    }
    // addPage's bool result was stored as 0 or 1, so every page must have been accepted.
    QVERIFY(std::all_of(added.begin(), added.end(), [](int ok) { return ok == 1; }));
    QVERIFY2(writer->finish(makeOutline(), codes, &error), qPrintable(error));
    // The finished file outlives its writer.
    writer.reset();

    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // The wait is two minutes; a timeout or a nonzero exit fails the case, and qpdf's report
    // becomes the failure message.
    QVERIFY(check.waitForFinished(120000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    QVERIFY(pdf && !pdf->isLocked());
    QCOMPARE(pdf->numPages(), pageCount);
    for (int i = 0; i < pageCount; ++i) {
        const std::unique_ptr<Poppler::Page> page = pdf->page(i);
        QCOMPARE(page->pageSizeF(), QSizeF(100 + 20 * i, 150.5));
        // At 72 dpi one pixel is one point, and Flate is lossless, so the centre colour must match
        // exactly.
        const QImage drawn = page->renderToImage(72, 72);
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), pageColour(i));
        QStringList links;
        for (const auto& link : page->links()) {
            if (link->linkType() == Poppler::Link::Goto)
                links.append(QString::number(
                    static_cast<const Poppler::LinkGoto&>(*link).destination().pageNumber()));
            else if (link->linkType() == Poppler::Link::Browse)
                links.append(static_cast<const Poppler::LinkBrowse&>(*link).url());
        }
        // After sorting, the page number comes first because digits sort before 'h'; for page 4
        // the expected link is "1", since (4 + 1) % 5 is 0 and Poppler counts pages from 1.
        links.sort();
        QCOMPARE(links,
                 QStringList({QString::number((i + 1) % pageCount + 1),
                              QStringLiteral("https://example.org/(a)\\b")}));
    }
    QStringList outline;
    describeOutline(pdf->outline(), 0, outline);
    QCOMPARE(outline,
             QStringList({QStringLiteral("Übersicht (1) -> page 1"),
                          QStringLiteral("  Third -> page 3"), QStringLiteral("Nowhere")}));
}

void TestPdfFileWriter::leavesNothingWhenNotFinished()
{
    const QString folder = m_folder.filePath(QStringLiteral("unfinished"));
    QVERIFY(QDir().mkpath(folder));
    {
        ImageStore store;
        QString error;
        QVERIFY(store.open(folder, &error));
        PdfFileWriter writer(pageCount, store);
        QVERIFY(writer.open(folder + QStringLiteral("/out.pdf"), &error));
        // Only three of the five pages are added, and the writer and store go out of scope without
        // finish.
        for (int i = 0; i < 3; ++i)
            QVERIFY(writer.addPage(i, makePage(i, store), &error));
    }
    // Hidden files count as well, so neither the writer nor the image store may leave a partial or
    // temporary file behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestPdfFileWriter::refusesAMissingPage()
{
    const QString folder = m_folder.filePath(QStringLiteral("missing"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/out.pdf");
    ImageStore store;
    QString error;
    QVERIFY(store.open(folder, &error));
    const CharacterCodes codes;
    PdfFileWriter writer(pageCount, store);
    QVERIFY(writer.open(path, &error));
    // Page 2 is never added.
    for (const int i : {0, 1, 3, 4})
        QVERIFY(writer.addPage(i, makePage(i, store), &error));
    QVERIFY(!writer.finish({}, codes, &error));
    QVERIFY(error.contains(folder));
    QVERIFY(!QFile::exists(path));
}

void TestPdfFileWriter::reportsAFolderItCannotWrite()
{
    // A folder that is a file cannot hold the PDF.
    const QString notAFolder = m_folder.filePath(QStringLiteral("plain-file"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ImageStore store;
    // The store is never opened, because open is expected to fail on the path before it gets that
    // far.
    PdfFileWriter writer(1, store);
    QString error;
    QVERIFY(!writer.open(notAFolder + QStringLiteral("/out.pdf"), &error));
    QVERIFY(error.contains(notAFolder));
}

ZELMORA_TEST_MAIN(TestPdfFileWriter)

#include "tst_pdffilewriter.moc"
