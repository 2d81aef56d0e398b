#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/interactivepage.h"
#include "tests/viewer/render/itempainting.h"
#include "tests/viewer/render/popupanswerer.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"

#include <QSignalSpy>

using namespace zelmora;
using zelmora::Test::FakePage;
using zelmora::Test::PopupAnswerer;
namespace Layout = zelmora::Test::InteractivePage;

// A copy modifier setting that holds the right mouse button: the right button belongs to the
// rubber band then, so a right click opens no context menu. Settings are made once per process,
// hence an executable of its own.
class TestPageItemRightButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rightClickOpensNoMenu_data();
    void rightClickOpensNoMenu();
};

void TestPageItemRightButton::initTestCase()
{
    Test::presetViewerSettings(
        {{QStringLiteral("pageItem/copyToClipboardModifiers"), int(Qt::RightButton)}});
    QCOMPARE(Settings::instance()->pageItem().copyToClipboardModifiers().toInt(),
             int(Qt::RightButton));
}

void TestPageItemRightButton::rightClickOpensNoMenu_data()
{
    QTest::addColumn<QPointF>("position");

    QTest::newRow("URL") << Layout::urlLink;
    QTest::newRow("annotation") << Layout::annotation;
}

void TestPageItemRightButton::rightClickOpensNoMenu()
{
    QFETCH(QPointF, position);

    FakePage page(Layout::size);
    Layout::fill(&page);
    page.setCanAddAndRemoveAnnotations(true);
    Test::InteractionScene scene;
    auto* item = new PageItem(&page, 0);
    QVERIFY(scene.add(item));
    item->startLoadInteractiveElements();
    QVERIFY(Test::waitForElements(item));
    QSignalSpy started(item, &PageItem::rubberBandStarted);

    {
        const PopupAnswerer answerer;
        scene.click(position, Qt::RightButton);
        QVERIFY(scene.contextMenu(position, QContextMenuEvent::Mouse));
        QVERIFY(!answerer.answered());
    }
    // Only a left press starts a band.
    QCOMPARE(started.count(), 0);

    // The keyboard still opens the menu.
    const PopupAnswerer answerer;
    QVERIFY(scene.contextMenu(position, QContextMenuEvent::Keyboard));
    QVERIFY(answerer.answered());
}

ZELMORA_TEST_MAIN(TestPageItemRightButton)
#include "tst_pageitemrightbutton.moc"
