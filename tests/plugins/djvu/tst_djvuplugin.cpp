/*
 * Exercises the DjVu plug-in's loader as the host drives it. Each test gets a loader for a fixture
 * document and runs it to its final signal, either through ConvertedPdf::convert or with its own
 * PluginSignalRecorder. It then checks the recorded events, the PDF named by the final event and
 * what is left in the Temp folder. initTestCase loads the plug-in and writes the shared mixed and
 * heavy documents, and init empties Temp before every test, so each Temp listing reflects only the
 * current test. PDFs are checked with Poppler for page count, orientation and size, and through
 * ConvertedPdf::images for each page's embedded images.
 */
#include "common/productconstants.h"
#include "plugin_api/idocumentloader.h"
#include "plugin_api/idocumentplugin.h"
#include "tests/plugins/djvu/convertedpdf.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/plugins/djvu/pluginsignalrecorder.h"
#include "tests/support/testenvironment.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPluginLoader>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <poppler-qt6.h>

using namespace zelmora::Test;

using Page = DjvuFixtures::Page;
using PageKind = DjvuFixtures::PageKind;
using Event = PluginSignalRecorder::Event;
using EventKind = PluginSignalRecorder::Kind;

// The DjVu plug-in as the program loads it: the built library through QPluginLoader, its loaders
// run to their end over documents made at test time, and the PDF they write read back with
// Poppler and pdfimages.
namespace {

using ConvertedPdf::tempFolder;

QStringList tempFolderEntries()
{
    // Everything in Temp, hidden entries included, without . and .. ; tests use it to see what a
    // run left behind.
    return QDir(tempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

bool near(qreal actual, qreal expected, qreal tolerance)
{
    // The tolerance is inclusive; page sizes in points are compared to within 0.01.
    return qAbs(actual - expected) <= tolerance;
}

// Poppler's orientation for a page turned the given quarter turns counter-clockwise: the PDF's
// /Rotate turns clockwise.
Poppler::Page::Orientation orientation(int counterClockwiseQuarterTurns)
{
    // Converts counter-clockwise quarter turns into clockwise ones. 1 gives (4 - 1) % 4 = 3,
    // Seascape; 3 gives 1, Landscape; 2 stays 2, UpsideDown; 0 gives 4 % 4 = 0, Portrait. The
    // inner % 4 folds four or more turns back into range.
    switch ((4 - counterClockwiseQuarterTurns % 4) % 4) {
    case 1:
        return Poppler::Page::Landscape;
    case 2:
        return Poppler::Page::UpsideDown;
    case 3:
        return Poppler::Page::Seascape;
    default:
        return Poppler::Page::Portrait;
    }
}

} // namespace

class TestDjvuPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void announcesDjvu();
    void convertsEveryPage_data();
    void convertsEveryPage();
    void keepsEveryPagesLook();
    void cancelRightAfterStartEndsWithoutMessage();
    void deletingARunningLoaderCancelsIt();
    void loaderMayGoAsSoonAsItsFinalSignalArrives_data();
    void loaderMayGoAsSoonAsItsFinalSignalArrives();
    void refusesBadInput_data();
    void refusesBadInput();
    void convertsAroundDamagedPages_data();
    void convertsAroundDamagedPages();
    void namesTheConvertedFileToFit_data();
    void namesTheConvertedFileToFit();

private:
    // Passes this test's plug-in to ConvertedPdf::convert. By default the run is not cancelled.
    std::unique_ptr<PluginSignalRecorder> convert(const QString& path,
                                                  bool cancelAtOnce = false) const
    {
        return ConvertedPdf::convert(*m_plugin, path, cancelAtOnce);
    }

    // Kept loaded, as the program keeps its plug-ins.
    QPluginLoader m_pluginLoader {QStringLiteral(BRISQUEL_DJVU_PLUGIN)};
    IDocumentPlugin* m_plugin = nullptr;
    QTemporaryDir m_folder;
    QString m_mixed;
    // Written once in initTestCase and shared by tests and data rows.
    QString m_heavy;
};

void TestDjvuPlugin::initTestCase()
{
    QObject* const root = m_pluginLoader.instance();
    QVERIFY2(root, qPrintable(m_pluginLoader.errorString()));
    // The root object must be of class DjvuDocumentPlugin before it is used as an IDocumentPlugin.
    QCOMPARE(root->metaObject()->className(), "DjvuDocumentPlugin");
    m_plugin = qobject_cast<IDocumentPlugin*>(root);
    QVERIFY(m_plugin);

    // The program makes the Temp folder at start-up.
    QVERIFY(QDir().mkpath(tempFolder()));
    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    m_mixed = fixtures.document(QStringLiteral("mixed.djvu"), DjvuFixtures::mixedPages());
    QVERIFY(!m_mixed.isEmpty());
    m_heavy = fixtures.document(QStringLiteral("heavy.djvu"), DjvuFixtures::heavyPages());
    QVERIFY(!m_heavy.isEmpty());
}

void TestDjvuPlugin::init()
{
    // Each test sees only what its own runs leave in the Temp folder.
    QDir temp(tempFolder());
    // removeRecursively also deletes the folder itself, so it is made again at once. Both steps
    // must succeed, or later counts of Temp entries would include files from earlier tests.
    QVERIFY(temp.removeRecursively());
    QVERIFY(QDir().mkpath(tempFolder()));
}

void TestDjvuPlugin::announcesDjvu()
{
    // Sorted first, so the plug-in's order of extensions does not matter.
    QStringList extensions = m_plugin->supportedExtensions();
    extensions.sort();
    QCOMPARE(extensions, (QStringList {QStringLiteral(".djv"), QStringLiteral(".djvu")}));
    QVERIFY(m_plugin->supportsImageExport(m_mixed));
    // The loader only has to be created; it is never started here.
    const std::unique_ptr<IDocumentLoader> loader(m_plugin->createLoader(m_mixed));
    QVERIFY(loader);
}

void TestDjvuPlugin::convertsEveryPage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<Page>>("pages");

    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    const QList<Page> mixed = DjvuFixtures::mixedPages();
    QList<Page> rotated = mixed;
    // Quarter turns counter-clockwise: the first three mixed pages get one, two and three.
    rotated[0].rotation = 1;
    rotated[1].rotation = 2;
    rotated[2].rotation = 3;
    // 1700 x 2200 pixels at 200 dpi, which is 612 x 792 points.
    const Page bitonal {PageKind::Bitonal, QSize(1700, 2200), 200, 0, {}};
    const Page colour {PageKind::Colour, QSize(900, 600), 75, 0, {}};

    QTest::newRow("bitonal page") << fixtures.bitonalPage(QStringLiteral("bitonal.djvu"),
                                                          bitonal.pixels, bitonal.dpi)
                                  << QList<Page> {bitonal};
    QTest::newRow("colour page") << fixtures.colourPage(QStringLiteral("colour.djv"), colour.pixels,
                                                        colour.dpi)
                                 << QList<Page> {colour};
    QTest::newRow("bundled, mixed") << m_mixed << mixed;
    QTest::newRow("indirect") << fixtures.indirectDocument(QStringLiteral("indirect"), mixed)
                              << mixed;
    QTest::newRow("rotated 90, 180 and 270 degrees")
        << fixtures.document(QStringLiteral("rotated.djvu"), rotated) << rotated;
}

void TestDjvuPlugin::convertsEveryPage()
{
    QFETCH(QString, path);
    QFETCH(QList<Page>, pages);
    QVERIFY(!path.isEmpty());

    const auto recorder = convert(path);
    QVERIFY(recorder);
    const QString fault = recorder->progressFault(pages.size());
    QVERIFY2(fault.isEmpty(), qPrintable(fault + QLatin1Char('\n') + recorder->describe()));
    const auto pdf = ConvertedPdf::open(*recorder);
    QVERIFY(pdf);
    // After a successful conversion, exactly one entry may remain in Temp.
    QCOMPARE(tempFolderEntries().size(), 1);

    QCOMPARE(pdf->numPages(), pages.size());
    const QList<ConvertedPdf::Image> images = ConvertedPdf::images(recorder->finalEvent().text);
    for (int index = 0; index < pages.size(); ++index) {
        const Page& expected = pages.at(index);
        const std::unique_ptr<Poppler::Page> page = pdf->page(index);
        QVERIFY(page);
        // The DjVu rotation must come back as the PDF page's orientation.
        QCOMPARE(page->orientation(), orientation(expected.rotation));
        // Poppler gives the size as shown, turned with the page.
        QSizeF size = expected.pointSize();
        // Odd quarter turns swap width and height, so a 612 x 792 page turned once is expected as
        // 792 x 612.
        if (expected.rotation % 2 != 0) {
            size.transpose();
        }
        QVERIFY2(near(page->pageSizeF().width(), size.width(), 0.01)
                     && near(page->pageSizeF().height(), size.height(), 0.01),
                 qPrintable(QStringLiteral("page %1: %2 x %3 points, expected %4 x %5")
                                .arg(index + 1)
                                .arg(page->pageSizeF().width())
                                .arg(page->pageSizeF().height())
                                .arg(size.width())
                                .arg(size.height())));

        QList<ConvertedPdf::Image> pageImages;
        // Image page numbers count from 1, hence index + 1. Each page must hold exactly one image,
        // as large as the page in pixels.
        std::copy_if(images.cbegin(), images.cend(), std::back_inserter(pageImages),
                     [index](const ConvertedPdf::Image& image) { return image.page == index + 1; });
        QCOMPARE(pageImages.size(), 1);
        QCOMPARE(pageImages.first().size, expected.pixels);
        // Bitonal pages must be CCITT at one bit per component; every other kind must be JPEG.
        if (expected.kind == PageKind::Bitonal) {
            QCOMPARE(pageImages.first().encoding, QStringLiteral("ccitt"));
            QCOMPARE(pageImages.first().bitsPerComponent, 1);
        } else {
            QCOMPARE(pageImages.first().encoding, QStringLiteral("jpeg"));
        }
    }
}

void TestDjvuPlugin::keepsEveryPagesLook()
{
    const auto recorder = convert(m_mixed);
    QVERIFY(recorder);
    const QString pdf = recorder->finalEvent().text;
    QVERIFY(QFileInfo(pdf).isFile());
    const QList<Page> pages = DjvuFixtures::mixedPages();
    for (int number = 1; number <= pages.size(); ++number) {
        // Each page's extracted files get their own prefix in the fixture folder.
        const QString prefix = m_folder.filePath(QStringLiteral("look-%1").arg(number));
        // The page as djvulibre's own renderer shows it, and the image the PDF holds.
        const QImage rendered = ConvertedPdf::djvuRendering(m_mixed, number, m_folder.path());
        // Extracts only this page (the same number for -f and -l) as PNG; pdfimages names the
        // first image prefix-000.png.
        QVERIFY(QProcess::execute(QStringLiteral("pdfimages"),
                                  {QStringLiteral("-png"), QStringLiteral("-f"),
                                   QString::number(number), QStringLiteral("-l"),
                                   QString::number(number), pdf, prefix})
                == 0);
        const QImage held(prefix + QStringLiteral("-000.png"));
        QVERIFY(!rendered.isNull() && !held.isNull());
        // The held image must have the same pixel size as djvulibre's rendering of the page.
        QCOMPARE(held.size(), rendered.size());
        // Bitonal pages are stored without loss; colour pages as JPEG, close to the original.
        const double difference = ConvertedPdf::meanDifference(held, rendered, 1);
        if (pages.at(number - 1).kind == PageKind::Bitonal)
            QCOMPARE(difference, 0.0);
        else
            QVERIFY2(difference < 4, qPrintable(QString::number(difference)));
    }
}

void TestDjvuPlugin::cancelRightAfterStartEndsWithoutMessage()
{
    // Cancelled at once, the run must end in failed with empty text and leave nothing in Temp;
    // refusals, by contrast, carry a message.
    const auto recorder = convert(m_heavy, true);
    QVERIFY(recorder);
    QCOMPARE(recorder->finalEvent().kind, EventKind::Failed);
    QCOMPARE(recorder->finalEvent().text, QString());
    QCOMPARE(tempFolderEntries(), QStringList());
}

void TestDjvuPlugin::deletingARunningLoaderCancelsIt()
{
    std::unique_ptr<IDocumentLoader> loader(m_plugin->createLoader(m_heavy));
    QVERIFY(loader);
    const PluginSignalRecorder recorder(loader.get());

    // Started, then destroyed mid-run without an explicit cancel.
    loader->start();
    // The document is open and its pages are being converted.
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.progress().isEmpty(), ConvertedPdf::timeoutMs);
    loader.reset();
    // Delivers any signals still queued, so a late final signal is counted too.
    QCoreApplication::sendPostedEvents();

    // Destruction may end in one final signal or none, never more, and Temp must be empty either
    // way.
    QVERIFY2(recorder.finalCount() <= 1, qPrintable(recorder.describe()));
    QCOMPARE(tempFolderEntries(), QStringList());
}

void TestDjvuPlugin::loaderMayGoAsSoonAsItsFinalSignalArrives_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("converts");

    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    QTest::newRow("converted") << m_mixed << true;
    QTest::newRow("failed") << fixtures.garbage(QStringLiteral("deleted-garbage.djvu"), true)
                            << false;
}

void TestDjvuPlugin::loaderMayGoAsSoonAsItsFinalSignalArrives()
{
    QFETCH(QString, path);
    QFETCH(bool, converts);
    QVERIFY(!path.isEmpty());

    // A QPointer turns null when the loader is destroyed. The test never deletes the loader
    // itself, so the wait below ends only once the loader is gone.
    const QPointer<IDocumentLoader> loader(m_plugin->createLoader(path));
    QVERIFY(loader);
    const PluginSignalRecorder recorder(loader.data(), true);

    loader->start();

    QTRY_VERIFY_WITH_TIMEOUT(loader.isNull(), ConvertedPdf::timeoutMs);
    QCoreApplication::sendPostedEvents();
    // Exactly one final signal of the kind the row expects, even though the loader no longer
    // exists.
    QCOMPARE(recorder.finalCount(), 1);
    QCOMPARE(recorder.finalEvent().kind, converts ? EventKind::PdfFileReady : EventKind::Failed);
}

void TestDjvuPlugin::refusesBadInput_data()
{
    QTest::addColumn<QString>("path");

    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    const QList<Page> mixed = DjvuFixtures::mixedPages();
    // Every row here must be refused outright; a damaged page among good ones is converted
    // instead, as convertsAroundDamagedPages checks.
    QTest::newRow("empty") << fixtures.empty(QStringLiteral("empty.djvu"));
    QTest::newRow("garbage") << fixtures.garbage(QStringLiteral("garbage.djvu"), false);
    QTest::newRow("garbage behind a DjVu header")
        << fixtures.garbage(QStringLiteral("garbage-header.djvu"), true);
    QTest::newRow("PDF named .djvu") << fixtures.renamedPdf(QStringLiteral("renamed.djvu"));
    // No page decodes.
    QTest::newRow("damaged JB2 data, single page")
        << fixtures.damagedChunk(QStringLiteral("damaged-single.djvu"), {mixed.first()}, 0);
    QTest::newRow("missing") << m_folder.filePath(QStringLiteral("missing.djvu"));
}

void TestDjvuPlugin::refusesBadInput()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());

    const auto recorder = convert(path);
    QVERIFY(recorder);
    QVERIFY2(recorder->finalEvent().kind == EventKind::Failed, qPrintable(recorder->describe()));
    // A refusal carries a message and leaves nothing in Temp.
    QVERIFY(!recorder->finalEvent().text.isEmpty());
    QCOMPARE(tempFolderEntries(), QStringList());
}

void TestDjvuPlugin::convertsAroundDamagedPages_data()
{
    QTest::addColumn<QString>("path");
    // Of every page, in points.
    QTest::addColumn<QList<QSizeF>>("sizes");
    // Counting from 1.
    QTest::addColumn<QList<int>>("damaged");

    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    const QList<Page> mixed = DjvuFixtures::mixedPages();
    QList<QSizeF> sizes;
    for (const Page& page : mixed)
        sizes.append(page.pointSize());
    // US Letter in points, the size expected for pages whose own size cannot be read.
    const QSizeF letter(612, 792);

    // Here damagedChunk with 2 damages page 3, and below, indirectMissingPage with 1 leaves out
    // page 2.
    QTest::newRow("damaged image data, size known")
        << fixtures.damagedChunk(QStringLiteral("damaged.djvu"), mixed, 2) << sizes
        << QList<int> {3};
    QTest::newRow("indirect without a page file, size unknown")
        << fixtures.indirectMissingPage(QStringLiteral("incomplete"), mixed, 1)
        << QList<QSizeF> {sizes.at(0), letter, sizes.at(2)} << QList<int> {2};
    // Truncation damages pages 2 and 3, and both come out at Letter size.
    QTest::newRow("truncated") << fixtures.truncated(QStringLiteral("truncated.djvu"), mixed)
                               << QList<QSizeF> {sizes.at(0), letter, letter} << QList<int> {2, 3};
}

void TestDjvuPlugin::convertsAroundDamagedPages()
{
    QFETCH(QString, path);
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(QList<int>, damaged);
    QVERIFY(!path.isEmpty());

    const auto recorder = convert(path);
    QVERIFY(recorder);
    const QString fault = recorder->progressFault(sizes.size());
    QVERIFY2(fault.isEmpty(), qPrintable(fault + QLatin1Char('\n') + recorder->describe()));
    const auto pdf = ConvertedPdf::open(*recorder);
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), sizes.size());
    const QList<ConvertedPdf::Image> images = ConvertedPdf::images(recorder->finalEvent().text);
    for (int number = 1; number <= sizes.size(); ++number) {
        const QSizeF size = pdf->page(number - 1)->pageSizeF();
        QVERIFY2(near(size.width(), sizes.at(number - 1).width(), 0.01)
                     && near(size.height(), sizes.at(number - 1).height(), 0.01),
                 qPrintable(QStringLiteral("page %1: %2 x %3 points")
                                .arg(number)
                                .arg(size.width())
                                .arg(size.height())));
        // A damaged page is blank: no image; the others keep theirs.
        const auto onPage = std::count_if(
            images.cbegin(), images.cend(),
            [number](const ConvertedPdf::Image& image) { return image.page == number; });
        // A damaged page must hold 0 images; every other page must hold 1.
        QCOMPARE(onPage, damaged.contains(number) ? 0 : 1);
        // Said once by page number as the status line, and once as a warning the host shows
        // after opening.
        const QList<Event> events = recorder->events();
        // The text is built for every page, so the checks also prove that undamaged pages are
        // never reported.
        const QString damage
            = QStringLiteral("Page %1 is damaged and is shown as a blank page.").arg(number);
        // For a damaged page, Progress and Warning must each carry the text once; for any other
        // page, neither may carry it.
        for (const EventKind kind : {EventKind::Progress, EventKind::Warning}) {
            const auto said = std::count_if(events.cbegin(), events.cend(),
                                            [kind, &damage](const Event& event) {
                                                return event.kind == kind && event.text == damage;
                                            });
            QCOMPARE(said, damaged.contains(number) ? 1 : 0);
        }
    }
}

void TestDjvuPlugin::namesTheConvertedFileToFit_data()
{
    QTest::addColumn<QString>("stem");

    // Each name with ".djvu" fits the file system, and the converted file's name would not if
    // it only added to it.
    QTest::newRow("239 ASCII characters") << QString(239, QLatin1Char('n'));
    // 80 characters of 3 UTF-8 bytes each, plus .djvu, make 245 bytes.
    QTest::newRow("80 CJK characters") << QString(80, QChar(0x6587));
    QTest::newRow("60 characters outside the Basic Multilingual Plane")
        << QString::fromUcs4(std::u32string(60, U'\U0001D45B').c_str());
}

void TestDjvuPlugin::namesTheConvertedFileToFit()
{
    QFETCH(QString, stem);
    QVERIFY(m_folder.isValid());
    // Two documents whose names differ only at their ends get files of their own.
    QStringList converted;
    for (const QString& end : {QStringLiteral("a"), QStringLiteral("b")}) {
        QString name = stem;
        // Chops as many UTF-16 units as end has, plus one more when the last unit is a low
        // surrogate, so no surrogate pair is split. The 60 supplementary characters, 120 units,
        // lose 2 units and keep 59 characters before end.
        name.chop(end.size() + (name.back().isLowSurrogate() ? 1 : 0));
        const QString path = m_folder.filePath(name + end + QStringLiteral(".djvu"));
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        QFile::remove(path);
        QVERIFY2(QFile::copy(m_mixed, path), qPrintable(path));
        const auto recorder = convert(path);
        QVERIFY(recorder);
        QVERIFY(ConvertedPdf::open(*recorder));
        converted.append(recorder->finalEvent().text);
    }
    // The two PDF names must differ, even though the source names differ only in their last
    // character before .djvu.
    QVERIFY2(converted.at(0) != converted.at(1), qPrintable(converted.join(QLatin1Char(' '))));
    for (const QString& pdf : converted)
        QVERIFY2(QFileInfo::exists(pdf), qPrintable(pdf));
}

ZELMORA_TEST_MAIN(TestDjvuPlugin)
#include "tst_djvuplugin.moc"
