#include "main/browsertabwidget.h"
#include "main/documentpluginmanager.h"
#include "main/documenttabwidget.h"
#include "main/mainwindow.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/support/screenshot.h"
#include "tests/support/testenvironment.h"

#include <QTemporaryDir>
#include <QToolButton>

using namespace zelmora::Test;

// The main window in a real window on a virtual display, with a DjVu document opened through the
// program's own DjVu plug-in and its thumbnails shown; the screenshot is saved as
// mainwindow-djvu-screenshot.png in this test's build folder for anyone to look at.
namespace {

constexpr int timeoutMs = 120000;

} // namespace

class TestMainWindowScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void showsADjvuDocument();
};

void TestMainWindowScreenshot::showsADjvuDocument()
{
    Q_INIT_RESOURCE(shell);
    QTemporaryDir folder;
    DjvuFixtures fixtures(folder.path());
    const QString source
        = fixtures.document(QStringLiteral("field-guide.djvu"), DjvuFixtures::mixedPages());
    QVERIFY(!source.isEmpty());

    MainWindow window;
    window.pluginManager()->loadPluginsFrom({QStringLiteral(BRISQUEL_PLUGIN_DIR)});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openDocument(source);
    auto* const tabs = window.findChild<BrowserTabWidget*>(QStringLiteral("tabWidget"));
    QVERIFY(QTest::qWaitFor([tabs] { return tabs->count() == 1; }, timeoutMs));
    auto* const tab = qobject_cast<DocumentTabWidget*>(tabs->widget(0));
    QVERIFY(tab);
    window.findChild<QToolButton*>(QStringLiteral("btnView"))->click();
    QVERIFY(tab->leftPanelMode() != 0);

    const QImage shot = grabWhenDrawn(window, timeoutMs);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(ZELMORA_SCREENSHOT_DIR) + "/mainwindow-djvu-screenshot.png"));
}

ZELMORA_TEST_MAIN(TestMainWindowScreenshot)

#include "tst_mainwindowscreenshot.moc"
