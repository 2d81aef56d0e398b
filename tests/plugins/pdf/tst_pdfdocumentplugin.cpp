/*
 * Tests the PDF plug-in, which is loaded once in initTestCase and kept loaded, while init gives
 * every test function and data row a fresh temporary folder. Each test writes a one-page PDF from
 * PdfBuilder, or bytes that are not a PDF, makes a loader, attaches LoaderSpies and then calls
 * start. The counts are checked right after start with no waiting, so the loader must have emitted
 * its one final signal by the time start returns. A PDF it accepts is handed on as the same file
 * path through pdfFileReady, and a file it refuses is reported through failed.
 */
#include "main/documentpluginmanager.h"
#include "plugin_api/idocumentloader.h"
#include "plugin_api/idocumentplugin.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zelmora::Test;

namespace {

// The signals of one loader, recorded as they are emitted.
struct LoaderSpies
{
    // The spies connect when they are built, so they must exist before start; a signal emitted
    // earlier is not counted.
    explicit LoaderSpies(IDocumentLoader* loader)
        : progress(loader, &IDocumentLoader::progress)
        , pdfDataReady(loader, &IDocumentLoader::pdfDataReady)
        , pdfFileReady(loader, &IDocumentLoader::pdfFileReady)
        , failed(loader, &IDocumentLoader::failed)
    { }

    // Counts every signal of any kind, so a single expected signal also rules out a progress
    // signal or a second final one.
    int total() const
    {
        return progress.count() + pdfDataReady.count() + pdfFileReady.count() + failed.count();
    }

    QSignalSpy progress;
    QSignalSpy pdfDataReady;
    QSignalSpy pdfFileReady;
    QSignalSpy failed;
};

// One page with a single line of text, used wherever a file the plug-in should accept is needed.
QByteArray onePagePdf()
{
    PdfBuilder builder;
    const int page = builder.addPage();
    builder.addText(page, {72, 72}, 12, QStringLiteral("Hello"));
    return builder.toPdf();
}

// False when the file cannot be opened or fewer bytes are written than given; the folder must
// already exist.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

class TestPdfDocumentPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void announcesPdfOnly();
    void acceptsPdf_data();
    void acceptsPdf();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void cancelBeforeStartEndsWithoutMessage();
    void emitsNothingAfterTheFinalSignal();
    void exportsNoImages();
    void managerClaimsPdfFiles();

private:
    // The folder is the one init made for the test that is running now.
    QString path(const QString& name) const { return m_directory->filePath(name); }
    std::unique_ptr<IDocumentLoader> createLoader(const QString& filePath) const
    {
        return std::unique_ptr<IDocumentLoader>(m_plugin->createLoader(filePath));
    }

    // Kept loaded, as the program keeps its plug-ins.
    QPluginLoader m_pluginLoader {QStringLiteral(BRISQUEL_PDF_PLUGIN)};
    // Points into the root instance that m_pluginLoader holds, and stays null if initTestCase
    // fails.
    IDocumentPlugin* m_plugin = nullptr;
    // Replaced in init, and replacing it removes the previous test's files.
    std::unique_ptr<QTemporaryDir> m_directory;
};

void TestPdfDocumentPlugin::initTestCase()
{
    QObject* const root = m_pluginLoader.instance();
    QVERIFY2(root, qPrintable(m_pluginLoader.errorString()));
    m_plugin = qobject_cast<IDocumentPlugin*>(root);
    QVERIFY(m_plugin);
}

void TestPdfDocumentPlugin::init()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
}

void TestPdfDocumentPlugin::announcesPdfOnly()
{
    QCOMPARE(m_plugin->supportedExtensions(), QStringList {QStringLiteral(".pdf")});
}

void TestPdfDocumentPlugin::acceptsPdf_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents");

    const QByteArray pdf = onePagePdf();
    QTest::newRow("made by the builder") << "book.pdf" << pdf;
    // A PDF begins with "%PDF-", five bytes, so 1019 junk bytes make the header end exactly at
    // byte 1024; the "after byte 1024" row uses 1020 and ends at byte 1025.
    QTest::newRow("header ending at byte 1024") << "junk.pdf" << QByteArray(1019, 'x') + pdf;
}

void TestPdfDocumentPlugin::acceptsPdf()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);

    const QString filePath = path(fileName);
    QVERIFY(writeFile(filePath, contents));
    const auto loader = createLoader(filePath);
    QVERIFY(loader);
    const LoaderSpies spies(loader.get());

    loader->start();

    // Exactly one signal, pdfFileReady, carrying the path unchanged: the plug-in passes the file
    // on instead of sending its data.
    QCOMPARE(spies.total(), 1);
    QCOMPARE(spies.pdfFileReady.count(), 1);
    QCOMPARE(spies.pdfFileReady.first().first().toString(), filePath);
}

void TestPdfDocumentPlugin::refusesBadFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("unreadable");

    const QByteArray pdf = onePagePdf();
    // create is false, so no file exists at this path.
    QTest::newRow("missing") << "missing.pdf" << QByteArray() << false << false;
    QTest::newRow("empty") << "empty.pdf" << QByteArray() << true << false;
    QTest::newRow("text") << "notes.pdf" << QByteArray("Just some notes, no PDF.\n") << true
                          << false;
    // The explicit length of 16 keeps the embedded zero bytes, which would otherwise end the array
    // at the first of them.
    QTest::newRow("PNG bytes") << "picture.pdf" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                               << true << false;
    QTest::newRow("header after byte 1024")
        << "late.pdf" << QByteArray(1020, 'x') + pdf << true << false;
    QTest::newRow("unreadable") << "locked.pdf" << pdf << true << true;
}

void TestPdfDocumentPlugin::refusesBadFiles()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(bool, create);
    QFETCH(bool, unreadable);

    const QString filePath = path(fileName);
    if (create) {
        QVERIFY(writeFile(filePath, contents));
    }
    if (unreadable) {
        // An empty permission set takes away reading for everyone.
        QVERIFY(QFile::setPermissions(filePath, QFileDevice::Permissions()));
        // Only a user who can read the file anyway gets here, and such a user cannot show a
        // refusal.
        if (QFile(filePath).open(QIODevice::ReadOnly)) {
            QSKIP("Running as root, which reads the file whatever its permissions say");
        }
    }
    const auto loader = createLoader(filePath);
    QVERIFY(loader);
    const LoaderSpies spies(loader.get());

    loader->start();

    QCOMPARE(spies.total(), 1);
    QCOMPARE(spies.failed.count(), 1);
    const QString message = spies.failed.first().first().toString();
    // The message names the file as the platform writes paths, for example with backslashes on
    // Windows.
    QVERIFY2(message.contains(QDir::toNativeSeparators(filePath)), qPrintable(message));
}

void TestPdfDocumentPlugin::cancelBeforeStartEndsWithoutMessage()
{
    const QString filePath = path(QStringLiteral("book.pdf"));
    QVERIFY(writeFile(filePath, onePagePdf()));
    const auto loader = createLoader(filePath);
    const LoaderSpies spies(loader.get());

    // A cancel before start emits nothing by itself; the end is reported once start runs.
    loader->cancel();
    QCOMPARE(spies.total(), 0);
    loader->start();

    QCOMPARE(spies.total(), 1);
    QCOMPARE(spies.failed.count(), 1);
    // An empty message marks the end as a cancel rather than a failure with a reason.
    QCOMPARE(spies.failed.first().first().toString(), QString());
}

// Neither a late cancel nor a second start may add a signal after the final one.
void TestPdfDocumentPlugin::emitsNothingAfterTheFinalSignal()
{
    const QString filePath = path(QStringLiteral("book.pdf"));
    QVERIFY(writeFile(filePath, onePagePdf()));
    const auto loader = createLoader(filePath);
    const LoaderSpies spies(loader.get());

    // The first start ends the loader, so the cancel and second start that follow must stay
    // silent.
    loader->start();
    loader->cancel();
    loader->start();

    QCOMPARE(spies.total(), 1);
    QCOMPARE(spies.pdfFileReady.count(), 1);
}

void TestPdfDocumentPlugin::exportsNoImages()
{
    const QString filePath = path(QStringLiteral("book.pdf"));
    QVERIFY(writeFile(filePath, onePagePdf()));

    QVERIFY(!m_plugin->supportsImageExport(filePath));
    // No exporter is made for a PDF, whatever page argument is given.
    QVERIFY(!m_plugin->createImageExporter(filePath, m_directory->path(), -1));
}

void TestPdfDocumentPlugin::managerClaimsPdfFiles()
{
    DocumentPluginManager manager;
    manager.loadPluginsFrom({QStringLiteral(BRISQUEL_PDF_PLUGIN_DIR)});

    // The upper-case extension has to match the ".pdf" the plug-in announces, so the manager must
    // match extensions without regard to case.
    const QString filePath = path(QStringLiteral("x.PDF"));
    QVERIFY(writeFile(filePath, onePagePdf()));
    QVERIFY(manager.canOpen(filePath));
    QVERIFY(!manager.hasWidgetPlugin(filePath));
    QVERIFY(!manager.supportsImageExport(filePath));
    const std::unique_ptr<IDocumentLoader> loader(manager.createLoader(filePath));
    QVERIFY(loader);
    const LoaderSpies spies(loader.get());

    loader->start();

    QCOMPARE(spies.total(), 1);
    QCOMPARE(spies.pdfFileReady.count(), 1);
    QCOMPARE(spies.pdfFileReady.first().first().toString(), filePath);
}

ZELMORA_TEST_MAIN(TestPdfDocumentPlugin)

#include "tst_pdfdocumentplugin.moc"
