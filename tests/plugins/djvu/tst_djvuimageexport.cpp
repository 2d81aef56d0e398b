/*
 * Drives the DjVu plug-in's image exporter from start to finish. Each test asks the loaded plug-in
 * for an exporter over a document the fixtures wrote, runs it to its final signal through a signal
 * recorder, and then inspects the output folder. initTestCase must run first: it loads the plug-in
 * and writes the shared mixed document that the data functions and tests reuse. Successful runs
 * are checked for file names, image sizes, PNG bit depth and colour, while refused and cancelled
 * runs are checked for the kind and text of the final signal.
 */
#include "plugin_api/idocumentimageexporter.h"
#include "plugin_api/idocumentplugin.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/plugins/djvu/pluginsignalrecorder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <algorithm>
#include <memory>

#include <QDir>
#include <QImage>
#include <QPluginLoader>
#include <QTemporaryDir>

using namespace zelmora::Test;

using Page = DjvuFixtures::Page;
using PageKind = DjvuFixtures::PageKind;
using EventKind = PluginSignalRecorder::Kind;

// The DjVu plug-in's image export: the built library through QPluginLoader writing the page
// images of documents made at test time into folders, read back with QImage.
namespace {

// Far beyond any export here, also in sanitizer builds; only a hung exporter reaches it.
constexpr int finalSignalTimeoutMs = 120000;

// The bit depth in a PNG file's header (IHDR), which QImage does not report as written.
int pngBitDepth(const QString& path)
{
    // A PNG file starts with an 8-byte signature. The IHDR chunk's 4-byte length follows, then its
    // type at offsets 12 to 15, width and height at 16 to 23, and the bit depth at 24. The size
    // check keeps at(24) in range. Any other file gives -1, which fails every comparison with 1.
    const QByteArray bytes = readFile(path);
    return bytes.size() > 24 && bytes.mid(12, 4) == "IHDR" ? int(uchar(bytes.at(24))) : -1;
}

// The name is numbered from 1 and zero-padded to four digits: index 0 of a colour page gives
// page-0001.jpg, and index 11 of any other kind gives page-0012.png. The padding makes name order
// equal page order, which the sorted directory listing comparison relies on.
QString fileName(int pageIndex, PageKind kind)
{
    return QStringLiteral("page-%1.%2")
        .arg(pageIndex + 1, 4, 10, QLatin1Char('0'))
        .arg(kind == PageKind::Colour ? QStringLiteral("jpg") : QStringLiteral("png"));
}

// Sorts a copy and leaves the caller's list as it is, for comparisons where only the set of
// entries matters.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestDjvuImageExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writesOneImagePerPage_data();
    void writesOneImagePerPage();
    void limitOfOneWritesTheFirstPage();
    void cancelRightAfterStartEndsWithoutMessage();
    void refusesBadInput_data();
    void refusesBadInput();

private:
    // An exporter of the document into folder run to its end (runToEnd).
    std::unique_ptr<PluginSignalRecorder> exportImages(const QString& path, const QString& folder,
                                                       int limit) const;

    // Kept loaded, as the program keeps its plug-ins.
    QPluginLoader m_pluginLoader {QStringLiteral(BRISQUEL_DJVU_PLUGIN)};
    // Set in initTestCase from the loader's root object and used by every test. The loader keeps
    // that object alive.
    IDocumentPlugin* m_plugin = nullptr;
    // Holds every fixture document, created once for the whole test case.
    QTemporaryDir m_folder;
    // Path of the shared mixed document. It stays empty until initTestCase has written it.
    QString m_mixed;
};

void TestDjvuImageExport::initTestCase()
{
    QObject* const root = m_pluginLoader.instance();
    QVERIFY2(root, qPrintable(m_pluginLoader.errorString()));
    m_plugin = qobject_cast<IDocumentPlugin*>(root);
    QVERIFY(m_plugin);

    QVERIFY(m_folder.isValid());
    // Written once here and reused by several data rows and tests. An empty path means the fixture
    // could not be written.
    m_mixed = DjvuFixtures(m_folder.path())
                  .document(QStringLiteral("mixed.djvu"), DjvuFixtures::mixedPages());
    QVERIFY(!m_mixed.isEmpty());
}

void TestDjvuImageExport::writesOneImagePerPage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<Page>>("pages");

    // Data functions run after initTestCase, so m_folder and m_mixed are already set here.
    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    const QList<Page> mixed = DjvuFixtures::mixedPages();
    // One colour page of 640 x 480 pixels at 96 dpi, unrotated; the exported JPEG must have
    // exactly those pixels.
    const Page colour {PageKind::Colour, QSize(640, 480), 96, 0, {}};
    QTest::newRow("bundled, mixed") << m_mixed << mixed;
    QTest::newRow("colour page") << fixtures.colourPage(QStringLiteral("colour.djvu"),
                                                        colour.pixels, colour.dpi)
                                 << QList<Page> {colour};
    QTest::newRow("indirect") << fixtures.indirectDocument(QStringLiteral("indirect"), mixed)
                              << mixed;
    // A page with nothing to draw is a white page, also between pages that have images.
    QList<Page> withBlank = mixed;
    // Only the second page is swapped for a 600 x 400 blank, so the blank lies between the first
    // and third pages.
    withBlank[1] = {PageKind::Blank, QSize(600, 400), 100, 0, {}};
    QTest::newRow("blank page between others")
        << fixtures.document(QStringLiteral("with-blank.djvu"), withBlank) << withBlank;
}

void TestDjvuImageExport::writesOneImagePerPage()
{
    QFETCH(QString, path);
    QFETCH(QList<Page>, pages);
    QVERIFY(!path.isEmpty());
    // A fresh output folder for each row, so the listing holds only this run's files.
    const QTemporaryDir output;
    QVERIFY(output.isValid());

    // With a limit of -1, every page of the document is expected, as the checks below require.
    const auto recorder = exportImages(path, output.path(), -1);
    QVERIFY(recorder);
    QVERIFY2(recorder->finalEvent().kind == EventKind::Finished, qPrintable(recorder->describe()));
    // An empty result counts as success. Any other text is printed together with the recorded
    // events.
    const QString fault = recorder->progressFault(pages.size());
    QVERIFY2(fault.isEmpty(), qPrintable(fault + QLatin1Char('\n') + recorder->describe()));

    QStringList names;
    QStringList paths;
    for (int index = 0; index < pages.size(); ++index) {
        names.append(fileName(index, pages.at(index).kind));
        paths.append(QDir(output.path()).filePath(names.last()));
    }
    // Hidden files are listed too, so no stray file goes unnoticed. Sorting by name matches the
    // order the expected names were built in, thanks to the zero padding.
    QCOMPARE(QDir(output.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    // Pages may be written in any order.
    QCOMPARE(sorted(recorder->exportedImages()), paths);

    for (int index = 0; index < pages.size(); ++index) {
        const QImage image(paths.at(index));
        QVERIFY2(!image.isNull(), qPrintable(paths.at(index)));
        QCOMPARE(image.size(), pages.at(index).pixels);
        // A bitonal page must be a 1-bit PNG. The depth is read from the file header because
        // QImage may load the file in another format.
        if (pages.at(index).kind == PageKind::Bitonal) {
            QCOMPARE(pngBitDepth(paths.at(index)), 1);
        } else if (pages.at(index).kind == PageKind::Blank) {
            // Blank pages are 1-bit PNGs as well, and every pixel must be white: after conversion
            // to 8-bit grey, each row may hold only 255.
            QCOMPARE(pngBitDepth(paths.at(index)), 1);
            const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
            for (int y = 0; y < grey.height(); ++y) {
                const uchar* const row = grey.constScanLine(y);
                QVERIFY2(
                    std::all_of(row, row + grey.width(), [](uchar value) { return value == 255; }),
                    qPrintable(QStringLiteral("row %1 is not white").arg(y)));
            }
        } else {
            // Colour pages are written as JPEG and must not come back as grey.
            QVERIFY(!image.isGrayscale());
        }
    }
}

void TestDjvuImageExport::limitOfOneWritesTheFirstPage()
{
    const QTemporaryDir output;
    QVERIFY(output.isValid());

    // With a limit of 1 on the mixed document, only the first page (a PNG) may appear, and
    // progress must fit a single page.
    const auto recorder = exportImages(m_mixed, output.path(), 1);
    QVERIFY(recorder);
    QVERIFY2(recorder->finalEvent().kind == EventKind::Finished, qPrintable(recorder->describe()));
    const QString fault = recorder->progressFault(1);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + QLatin1Char('\n') + recorder->describe()));
    const QString first = QDir(output.path()).filePath(QStringLiteral("page-0001.png"));
    QCOMPARE(QDir(output.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("page-0001.png")});
    // Compared without sorting, since a one-entry list has only one order.
    QCOMPARE(recorder->exportedImages(), QStringList {first});
    QCOMPARE(QImage(first).size(), DjvuFixtures::mixedPages().first().pixels);
}

void TestDjvuImageExport::cancelRightAfterStartEndsWithoutMessage()
{
    QVERIFY(m_folder.isValid());
    const QString heavy = DjvuFixtures(m_folder.path())
                              .document(QStringLiteral("heavy.djvu"), DjvuFixtures::heavyPages());
    QVERIFY(!heavy.isEmpty());
    const QTemporaryDir output;
    QVERIFY(output.isValid());

    // Created here rather than through exportImages, so that the failed signal can be connected
    // before the run starts.
    std::unique_ptr<IDocumentImageExporter> exporter(
        m_plugin->createImageExporter(heavy, output.path(), -1));
    QVERIFY(exporter);
    // The work folder is gone by the final signal, so that the viewer can remove the output
    // folder it made for the export.
    QStringList leftAtTheEnd {QStringLiteral("no final signal")};
    // Lists the output folder at the moment failed is emitted, hidden entries included, without .
    // and ..
    connect(exporter.get(), &IDocumentImageExporter::failed, this, [&leftAtTheEnd, &output] {
        leftAtTheEnd
            = QDir(output.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    });

    // Unlike exportImages, this passes true. The run must then end in failed with empty text,
    // which is how a cancel is told apart from a refusal, whose text refusesBadInput requires to
    // be non-empty.
    const auto recorder = runToEnd(std::move(exporter), true, finalSignalTimeoutMs);
    QVERIFY(recorder);
    QCOMPARE(recorder->finalEvent().kind, EventKind::Failed);
    QCOMPARE(recorder->finalEvent().text, QString());
    QCOMPARE(leftAtTheEnd, QStringList());
}

void TestDjvuImageExport::refusesBadInput_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("outputFolder");

    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    const QList<Page> mixed = DjvuFixtures::mixedPages();
    // All rows but the last share this one folder, which refusesBadInput makes before each run, so
    // only the input file decides the failure.
    const QString folder = m_folder.filePath(QStringLiteral("images"));
    QTest::newRow("empty") << fixtures.empty(QStringLiteral("empty.djvu")) << folder;
    QTest::newRow("truncated") << fixtures.truncated(QStringLiteral("truncated.djvu"), mixed)
                               << folder;
    QTest::newRow("garbage") << fixtures.garbage(QStringLiteral("garbage.djvu"), false) << folder;
    QTest::newRow("garbage behind a DjVu header")
        << fixtures.garbage(QStringLiteral("garbage-header.djvu"), true) << folder;
    QTest::newRow("PDF named .djvu")
        << fixtures.renamedPdf(QStringLiteral("renamed.djvu")) << folder;
    QTest::newRow("damaged JB2 data")
        << fixtures.damagedChunk(QStringLiteral("damaged.djvu"), mixed, 2) << folder;
    QTest::newRow("indirect without a page file")
        << fixtures.indirectMissingPage(QStringLiteral("incomplete"), mixed, 1) << folder;
    // A path in the fixture folder that no row writes.
    QTest::newRow("missing") << m_folder.filePath(QStringLiteral("missing.djvu")) << folder;
    // A file where the folder should be: nothing can be written.
    QTest::newRow("output folder is a file") << m_mixed << m_mixed;
}

void TestDjvuImageExport::refusesBadInput()
{
    QFETCH(QString, path);
    QFETCH(QString, outputFolder);
    QVERIFY(!path.isEmpty());
    // Made before every row, so the rows that use it always have an existing folder to write into.
    QVERIFY(QDir().mkpath(m_folder.filePath(QStringLiteral("images"))));

    const auto recorder = exportImages(path, outputFolder, -1);
    QVERIFY(recorder);
    // A refusal must end in failed with a message, unlike a cancel.
    QVERIFY2(recorder->finalEvent().kind == EventKind::Failed, qPrintable(recorder->describe()));
    QVERIFY(!recorder->finalEvent().text.isEmpty());
}

std::unique_ptr<PluginSignalRecorder>
TestDjvuImageExport::exportImages(const QString& path, const QString& folder, int limit) const
{
    // When the plug-in gives no exporter, this records a failure and returns null, and callers
    // stop at QVERIFY(recorder). qFail reports this helper's file and line, not the caller's.
    std::unique_ptr<IDocumentImageExporter> exporter(
        m_plugin->createImageExporter(path, folder, limit));
    if (!exporter) {
        QTest::qFail(qPrintable(QStringLiteral("no image exporter for %1").arg(path)), __FILE__,
                     __LINE__);
        return {};
    }
    return runToEnd(std::move(exporter), false, finalSignalTimeoutMs);
}

ZELMORA_TEST_MAIN(TestDjvuImageExport)
#include "tst_djvuimageexport.moc"
