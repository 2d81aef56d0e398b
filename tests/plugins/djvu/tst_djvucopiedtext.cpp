#include "plugin_api/idocumentplugin.h"
#include "tests/plugins/djvu/convertedpdf.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/copiedtext.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QDir>
#include <QPluginLoader>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

using Page = DjvuFixtures::Page;
using PageKind = DjvuFixtures::PageKind;

// The hidden text of a DjVu page in Hebrew and Arabic, converted by the plug-in as the program
// loads it and copied through the viewer's page item, as a person selects and copies it: the
// words come out as they were typed.
class TestDjvuCopiedText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copiesPage();
    void copiesFoundWord_data();
    void copiesFoundWord();

private:
    // Kept loaded, as the program keeps its plug-ins.
    QPluginLoader m_pluginLoader {QStringLiteral(BRISQUEL_DJVU_PLUGIN)};
    QTemporaryDir m_folder;
    std::unique_ptr<Model::Document> m_document;
    std::unique_ptr<Model::Page> m_page;
};

void TestDjvuCopiedText::initTestCase()
{
    IDocumentPlugin* plugin = ConvertedPdf::loadPlugin(m_pluginLoader);
    QVERIFY(plugin);
    // The program makes the Temp folder at start-up.
    QVERIFY(QDir().mkpath(ConvertedPdf::tempFolder()));
    QVERIFY(m_folder.isValid());

    // Words in the file's order, each line's first at its right. In the last line the Latin word
    // and the number read from the left as one run, the run's place read from the right.
    const Page page {PageKind::Bitonal,
                     QSize(1275, 1650),
                     150,
                     0,
                     {{QStringLiteral("שלום"), 700, 1400, 1000, 1460},
                      {QStringLiteral("עולם,"), 350, 1400, 680, 1460},
                      {QStringLiteral("سلام"), 700, 1320, 1000, 1380},
                      {QStringLiteral("عليكم"), 350, 1320, 680, 1380},
                      {QStringLiteral("שלום"), 750, 1240, 1000, 1300},
                      {QStringLiteral("world"), 330, 1240, 560, 1300},
                      {QStringLiteral("42"), 590, 1240, 700, 1300},
                      {QStringLiteral("טוב"), 150, 1240, 300, 1300}}};
    DjvuFixtures fixtures(m_folder.path());
    const QString path = fixtures.document(QStringLiteral("right-to-left.djvu"), {page});
    QVERIFY(!path.isEmpty());
    const std::unique_ptr<PluginSignalRecorder> recorder = ConvertedPdf::convert(*plugin, path);
    QVERIFY(recorder);
    // Opened by Poppler once to check it, then as the viewer opens it.
    QVERIFY(ConvertedPdf::open(*recorder));
    m_document.reset(PdfDocumentFactory::instance()->loadDocument(recorder->finalEvent().text));
    QVERIFY(m_document != nullptr);
    m_page.reset(m_document->page(0));
    QVERIFY(m_page != nullptr);
}

void TestDjvuCopiedText::copiesPage()
{
    const std::unique_ptr<PageItem> item = itemWithText(m_page.get());
    QVERIFY(item != nullptr);
    QCOMPARE(copiedPage(*item), QStringLiteral("שלום עולם,\nسلام عليكم\nשלום world 42 טוב"));
}

void TestDjvuCopiedText::copiesFoundWord_data()
{
    QTest::addColumn<QString>("word");

    QTest::newRow("Hebrew") << QStringLiteral("עולם");
    QTest::newRow("Arabic") << QStringLiteral("سلام");
    QTest::newRow("Latin word and number in Hebrew") << QStringLiteral("world 42");
}

// Searched for, then selected from the start of what was found to its end and copied.
void TestDjvuCopiedText::copiesFoundWord()
{
    QFETCH(QString, word);

    const QList<QRectF> found = m_page->search(word, true, false);
    QCOMPARE(found.size(), 1);
    const std::unique_ptr<PageItem> item = itemWithText(m_page.get());
    QVERIFY(item != nullptr);
    QCOMPARE(copiedAcross(*item, found.first()), word);
}

ZELMORA_TEST_MAIN(TestDjvuCopiedText)

#include "tst_djvucopiedtext.moc"
