#include "common/productconstants.h"
#include "plugin_api/idocumentimageexporter.h"
#include "plugin_api/idocumentloader.h"
#include "plugin_api/idocumentplugin.h"
#include "tests/plugins/djvu/pluginsignalrecorder.h"
#include "tests/support/testenvironment.h"

#include <memory>

#include <QDir>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>

#include <poppler-qt6.h>

using namespace zelmora::Test;

using EventKind = PluginSignalRecorder::Kind;

// The DjVu plug-in over hostile documents made by make-hostile-djvu.sh: each conversion and image
// export ends with one final signal, a clear message when it fails, and leaves nothing behind,
// while this process, which loaded the plug-in as the viewer does, lives on.
namespace {

// Far beyond any run here, also in sanitizer builds; only a hung run reaches it.
constexpr int finalSignalTimeoutMs = 180000;

QString tempFolder()
{
    return QDir::homePath() + TEMP_DIR;
}

} // namespace

class TestDjvuHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void convertsOrRefuses_data();
    void convertsOrRefuses();
    void exportsOrRefuses_data();
    void exportsOrRefuses();
    void keepsAVeryLongWord();

private:
    void addRows();

    QPluginLoader m_pluginLoader {QStringLiteral(BRISQUEL_DJVU_PLUGIN)};
    IDocumentPlugin* m_plugin = nullptr;
    QTemporaryDir m_folder;
};

void TestDjvuHostile::initTestCase()
{
    QObject* const root = m_pluginLoader.instance();
    QVERIFY2(root, qPrintable(m_pluginLoader.errorString()));
    m_plugin = qobject_cast<IDocumentPlugin*>(root);
    QVERIFY(m_plugin);
    QVERIFY(m_folder.isValid());

    QProcess maker;
    maker.setProcessChannelMode(QProcess::MergedChannels);
    maker.start(QStringLiteral("bash"),
                {QStringLiteral(ZELMORA_DJVU_HOSTILE_SCRIPT),
                 m_folder.filePath(QStringLiteral("hostile"))});
    QVERIFY(maker.waitForFinished(finalSignalTimeoutMs));
    QVERIFY2(maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0,
             maker.readAll().constData());
}

void TestDjvuHostile::init()
{
    QDir temp(tempFolder());
    QVERIFY(temp.removeRecursively());
    QVERIFY(QDir().mkpath(tempFolder()));
}

void TestDjvuHostile::addRows()
{
    QTest::addColumn<QString>("path");
    // Whether the run ends well; otherwise it fails with a message.
    QTest::addColumn<bool>("succeeds");

    const QDir hostile(m_folder.filePath(QStringLiteral("hostile")));
    // The DjVu library crashes on these.
    QTest::newRow("empty TXTa") << hostile.filePath(QStringLiteral("txta-empty.djvu")) << false;
    QTest::newRow("empty TXTz") << hostile.filePath(QStringLiteral("txtz-empty.djvu")) << false;
    // A part that is no regular file is a missing part: its page is damaged, the other stays.
    QTest::newRow("page file linked to /dev/zero")
        << hostile.filePath(QStringLiteral("zero-link/index.djvu")) << true;
    QTest::newRow("page file linked to /dev/urandom")
        << hostile.filePath(QStringLiteral("random-link/index.djvu")) << true;
    QTest::newRow("page file a FIFO")
        << hostile.filePath(QStringLiteral("fifo-page/index.djvu")) << true;
    QTest::newRow("document a FIFO") << hostile.filePath(QStringLiteral("fifo.djvu")) << false;
    QTest::newRow("6 GiB behind a DjVu header")
        << hostile.filePath(QStringLiteral("huge-sparse.djvu")) << false;
}

void TestDjvuHostile::convertsOrRefuses_data()
{
    addRows();
}

void TestDjvuHostile::convertsOrRefuses()
{
    QFETCH(QString, path);
    QFETCH(bool, succeeds);

    auto recorder = runToEnd(std::unique_ptr<IDocumentLoader>(m_plugin->createLoader(path)), false,
                             finalSignalTimeoutMs);
    QVERIFY(recorder);
    const PluginSignalRecorder::Event ending = recorder->finalEvent();
    if (succeeds) {
        QVERIFY2(ending.kind == EventKind::PdfFileReady, qPrintable(recorder->describe()));
        const auto pdf = Poppler::Document::load(ending.text);
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 2);
        // The converted file alone: no work folder stays.
        QCOMPARE(
            QDir(tempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList {QFileInfo(ending.text).fileName()});
    } else {
        QVERIFY2(ending.kind == EventKind::Failed && !ending.text.isEmpty(),
                 qPrintable(recorder->describe()));
        QCOMPARE(
            QDir(tempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
}

void TestDjvuHostile::exportsOrRefuses_data()
{
    addRows();
}

void TestDjvuHostile::exportsOrRefuses()
{
    QFETCH(QString, path);
    const QTemporaryDir output;
    QVERIFY(output.isValid());

    auto recorder = runToEnd(std::unique_ptr<IDocumentImageExporter>(
                                 m_plugin->createImageExporter(path, output.path(), -1)),
                             false, finalSignalTimeoutMs);
    QVERIFY(recorder);
    // The export reads no hidden text, so what fails depends on the page; every run ends with a
    // message or well, and no work folder stays.
    const PluginSignalRecorder::Event ending = recorder->finalEvent();
    QVERIFY2(ending.kind == EventKind::Finished
                 || (ending.kind == EventKind::Failed && !ending.text.isEmpty()),
             qPrintable(recorder->describe()));
    QCOMPARE(QDir(output.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// Laying out the word overflowed int arithmetic, which the sanitizer build's converter aborts on.
// Poppler drops identical characters that overlap, as the word's squeezed ones nearly do, so only
// the word's presence on its page is read back.
void TestDjvuHostile::keepsAVeryLongWord()
{
    const QString path = m_folder.filePath(QStringLiteral("hostile/long-word.djvu"));
    auto recorder = runToEnd(std::unique_ptr<IDocumentLoader>(m_plugin->createLoader(path)), false,
                             finalSignalTimeoutMs);
    QVERIFY(recorder);
    QVERIFY2(recorder->finalEvent().kind == EventKind::PdfFileReady,
             qPrintable(recorder->describe()));
    const auto pdf = Poppler::Document::load(recorder->finalEvent().text);
    QVERIFY(pdf);
    const std::unique_ptr<Poppler::Page> page = pdf->page(0);
    QVERIFY(page);
    QVERIFY(page->text(QRectF()).contains(QLatin1Char('w')));
}

ZELMORA_TEST_MAIN(TestDjvuHostile)
#include "tst_djvuhostile.moc"
