/*
 * Checks end to end that a DjVu document opens in a document tab. Fixtures write a DjVu file into
 * a temporary folder, and the plug-in manager, loaded from the build's plug-in folder, makes a
 * loader that converts it to PDF. A real window shows that PDF in a tab, and each searched word
 * must have results on its page in the shared search model. The window is then grabbed to a
 * screenshot. Conversion must finish before openPdfFile runs, because the tab is given the PDF's
 * path from the loader's signal.
 */
#include "main/documentpluginmanager.h"
#include "main/documenttabwidget.h"
#include "plugin_api/idocumentloader.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/support/screenshot.h"
#include "tests/support/testenvironment.h"
#include "viewer/documentview.h"
#include "viewer/searchmodel.h"

#include <memory>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Two minutes in milliseconds, shared by conversion, each search and the wait for drawing.
constexpr int conversionTimeout = 120000;

} // namespace

// A DjVu document opened the way the program opens it: the program's own plug-ins loaded from
// the folder the build writes them to, the DjVu loader's PDF shown in a document tab in a real
// window, its hidden text searched there.
class TestDjvuTab : public QObject
{
    Q_OBJECT

private slots:
    void showsConvertedDocumentInATab();
};

void TestDjvuTab::showsConvertedDocumentInATab()
{
    Q_INIT_RESOURCE(shell);
    QTemporaryDir folder;
    DjvuFixtures fixtures(folder.path());
    const QString source
        = fixtures.document(QStringLiteral("book.djvu"), DjvuFixtures::mixedPages());
    QVERIFY(!source.isEmpty());

    DocumentPluginManager plugins;
    plugins.loadPluginsFrom({QStringLiteral(BRISQUEL_PLUGIN_DIR)});
    QVERIFY(plugins.canOpen(source));
    // The loader produces a PDF, so the PDF plug-in must be loaded too for the tab to show it.
    QVERIFY(plugins.canOpen(QStringLiteral("paper.pdf")));
    const std::unique_ptr<IDocumentLoader> loader(plugins.createLoader(source));
    QVERIFY(loader);
    QSignalSpy ready(loader.get(), &IDocumentLoader::pdfFileReady);
    QSignalSpy failed(loader.get(), &IDocumentLoader::failed);
    loader->start();
    // Waits for whichever signal comes first, so a failed conversion ends the wait at once instead
    // of timing out.
    QTRY_VERIFY_WITH_TIMEOUT(ready.count() + failed.count() > 0, conversionTimeout);
    QCOMPARE(failed.count(), 0);
    // The first argument of pdfFileReady is the converted PDF's path.
    const QString pdf = ready.takeFirst().at(0).toString();

    QWidget window;
    auto* tab = new DocumentTabWidget(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tab);
    window.resize(1100, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(tab->openPdfFile(source, pdf));
    tab->showThumbnails();
    DocumentView* view = tab->documentView();
    QCOMPARE(view->numberOfPages(), 3);

    // Page numbers count from 1, as the view's do.
    const struct
    {
        QString word;
        int page;
    } searches[] = {{QStringLiteral("Brisk"), 1},
                    {QStringLiteral("Grüße"), 1},
                    {QStringLiteral("colourful"), 2},
                    {QStringLiteral("third"), 3}};
    for (const auto& search : searches) {
        // A new spy on each pass, so the previous word's finish is not counted again.
        QSignalSpy finished(view, &DocumentView::searchFinished);
        tab->startSearch(search.word);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, conversionTimeout);
        QVERIFY2(SearchModel::instance()->hasResultsOnPage(view, search.page),
                 qPrintable(search.word));
    }
    tab->clearSearch();
    tab->firstPage();

    const QImage shot = grabWhenDrawn(window, conversionTimeout);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(ZELMORA_SCREENSHOT_DIR) + "/djvu-tab-screenshot.png"));
}

ZELMORA_TEST_MAIN(TestDjvuTab)

#include "tst_djvutab.moc"
