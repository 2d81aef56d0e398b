/*
 * Drives context menu events at points of the interactive layout page and checks which entries
 * show, what a chosen entry does to the clipboard or to the page's annotation calls, and whether
 * the item took the event. Fixture builds the filled fake page and a page item on it in the
 * interaction scene, then waits for the item's interactive elements before any test uses it. A
 * PopupAnswerer stands ready before each menu event, picks the named entry or none, and records
 * what it saw. Tests whose answerer deletes the item check that the chosen action then reaches
 * neither the item nor the page.
 */
#include "tests/support/fakepage.h"
#include "tests/support/scopedsettings.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/interactivepage.h"
#include "tests/viewer/render/popupanswerer.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"

#include <QClipboard>
#include <QPointer>
#include <QSignalSpy>

using namespace zelmora;
using zelmora::Test::FakePage;
using zelmora::Test::PopupAnswerer;
namespace Layout = zelmora::Test::InteractivePage;

namespace {

struct Fixture
{
    explicit Fixture(PageItem::DisplayMode displayMode = PageItem::NormalDisplay)
        : page(Layout::size)
    {
        Layout::fill(&page);
        item = new PageItem(&page, 0, displayMode);
        // ready turns false if the scene does not take the item, and the wait for elements is then
        // skipped; each test checks ready before it sends any event.
        ready = scene.add(item);
        item->startLoadInteractiveElements();
        ready = ready && Test::waitForElements(item);
    }

    // page is declared before scene, so the scene is destroyed first and anything it holds goes
    // before the page that the item points to.
    FakePage page;
    Test::InteractionScene scene;
    PageItem* item = nullptr;
    bool ready = false;
};

} // namespace

// The context menus of links and annotations, and their absence when the right mouse button
// belongs to the rubber band.
class TestPageItemMenus : public QObject
{
    Q_OBJECT

private slots:
    void menus_data();
    void menus();
    void linkAddressCopied();
    void annotationRemoved();
    void removedAnnotationTakesItsEditor();
    void itemDeletedWhileMenuOpen_data();
    void itemDeletedWhileMenuOpen();
    void rightClickOpensNoMenuWhenCopying_data();
    void rightClickOpensNoMenuWhenCopying();
};

// accepted is whether the item takes the context menu event, apart from whether a menu shows:
// links to a page or to another file take it yet show nothing, while a form field, an empty spot
// and presentation mode leave it untaken.
void TestPageItemMenus::menus_data()
{
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<bool>("canRemove");
    QTest::addColumn<bool>("accepted");
    // Empty for no menu.
    QTest::addColumn<QStringList>("entries");

    const int normal = PageItem::NormalDisplay;
    const QStringList none;
    // The offscreen clipboard has no selection, so that entry never shows.
    QTest::newRow("URL") << normal << Layout::urlLink << false << true
                         << QStringList {QStringLiteral("&Copy link address")};
    QTest::newRow("link to a page: none")
        << normal << Layout::internalLink << false << true << none;
    QTest::newRow("link to another file: none")
        << normal << Layout::otherFileLink << false << true << none;
    QTest::newRow("annotation") << normal << Layout::annotation << true << true
                                << QStringList {QStringLiteral("&Remove annotation")};
    QTest::newRow("annotation the model cannot remove")
        << normal << Layout::annotation << false << true << none;
    QTest::newRow("form field") << normal << Layout::formField << true << false << none;
    QTest::newRow("nothing") << normal << Layout::empty << true << false << none;
    QTest::newRow("presentation: URL")
        << int(PageItem::PresentationDisplay) << Layout::urlLink << true << false << none;
}

void TestPageItemMenus::menus()
{
    QFETCH(int, displayMode);
    QFETCH(QPointF, position);
    QFETCH(bool, canRemove);
    QFETCH(bool, accepted);
    QFETCH(QStringList, entries);

    Fixture fixture {PageItem::DisplayMode(displayMode)};
    QVERIFY(fixture.ready);
    // Set after the elements are loaded, so the two annotation rows differ only in what the page
    // answers once the menu is built.
    fixture.page.setCanAddAndRemoveAnnotations(canRemove);

    // With no choice the answerer closes any menu without picking an entry, so answered() tells
    // only whether a menu appeared.
    const PopupAnswerer answerer;
    QCOMPARE(fixture.scene.contextMenu(position), accepted);
    QCOMPARE(answerer.answered(), !entries.isEmpty());
    QCOMPARE(answerer.visibleEntries(), entries);
    // A menu closed without a choice changes nothing.
    QVERIFY(fixture.page.annotationCalls().isEmpty());
}

void TestPageItemMenus::linkAddressCopied()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    // Cleared first, so the address can only have come from the chosen entry.
    QApplication::clipboard()->clear();

    const PopupAnswerer answerer(QStringLiteral("&Copy link address"));
    // A menu opened from the keyboard at the link offers the same entry.
    QVERIFY(fixture.scene.contextMenu(Layout::urlLink, QContextMenuEvent::Keyboard));
    QVERIFY(answerer.answered());
    QCOMPARE(QApplication::clipboard()->text(), Layout::url);
}

void TestPageItemMenus::annotationRemoved()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    fixture.page.setCanAddAndRemoveAnnotations(true);
    QSignalSpy modified(fixture.item, &PageItem::wasModified);

    const PopupAnswerer answerer(QStringLiteral("&Remove annotation"));
    QVERIFY(fixture.scene.contextMenu(Layout::annotation));
    QVERIFY(answerer.answered());
    const QList<FakePage::AnnotationCall> calls = fixture.page.annotationCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.constFirst().kind, QStringLiteral("remove"));
    // The removed annotation's boundary, as fractions of the page.
    QCOMPARE(calls.constFirst().boundary, QRectF(0.0, 0.25, 0.25, 0.25));
    // One removal, one wasModified.
    QCOMPARE(modified.count(), 1);

    // The page has no annotation there any more.
    fixture.scene.hover(Layout::empty);
    // Leaving and coming back makes the item look again at what lies under the pointer; with the
    // annotation gone it sets no cursor there and takes no menu event.
    fixture.scene.hover(Layout::annotation);
    QVERIFY(!fixture.item->hasCursor());
    const PopupAnswerer second;
    QVERIFY(!fixture.scene.contextMenu(Layout::annotation));
    QVERIFY(!second.answered());
}

void TestPageItemMenus::removedAnnotationTakesItsEditor()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    fixture.page.setCanAddAndRemoveAnnotations(true);

    // The editor is centred on the annotation and leaves its upper part free to click.
    fixture.scene.click(Layout::annotation);
    QVERIFY(fixture.item->showsAnnotationOverlay());
    const QPointF upperPart(50.0, 102.0);
    const PopupAnswerer answerer(QStringLiteral("&Remove annotation"));
    QVERIFY(fixture.scene.contextMenu(upperPart));
    QVERIFY(answerer.answered());
    QCOMPARE(fixture.page.annotationCalls().size(), 1);

    // Placing the editors anew, once the annotation is gone, must not reach it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RenderParameters zoomed = defaultRenderParameters();
    zoomed.setScaleFactor(2.0);
    // A new scale factor is what places the editors anew; after it no editor shows.
    fixture.item->setRenderParameters(zoomed);
    QVERIFY(!fixture.item->showsAnnotationOverlay());
}

void TestPageItemMenus::itemDeletedWhileMenuOpen_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QString>("choice");

    QTest::newRow("link") << Layout::urlLink << QStringLiteral("&Copy link address");
    QTest::newRow("annotation") << Layout::annotation << QStringLiteral("&Remove annotation");
}

void TestPageItemMenus::itemDeletedWhileMenuOpen()
{
    QFETCH(QPointF, position);
    QFETCH(QString, choice);

    Fixture fixture;
    QVERIFY(fixture.ready);
    fixture.page.setCanAddAndRemoveAnnotations(true);
    QApplication::clipboard()->clear();
    // QPointer turns null when the item is deleted, so the check afterwards never reads a dangling
    // pointer.
    QPointer<PageItem> item(fixture.item);

    // As a reload would while the menu is open.
    const PopupAnswerer answerer(choice, [&item]() { delete item.data(); });
    // The result is left unchecked, as the item that took the event is gone by the time the menu
    // closes.
    fixture.scene.contextMenu(position);
    QVERIFY(answerer.answered());
    QVERIFY(item.isNull());
    // Neither choice reaches the page once the item is gone, the removal included.
    QVERIFY(fixture.page.annotationCalls().isEmpty());
    // The address was taken before the menu opened.
    if (position == Layout::urlLink) {
        QCOMPARE(QApplication::clipboard()->text(), Layout::url);
    }
}

void TestPageItemMenus::rightClickOpensNoMenuWhenCopying_data()
{
    QTest::addColumn<QPointF>("position");

    QTest::newRow("URL") << Layout::urlLink;
    QTest::newRow("annotation") << Layout::annotation;
}

// A copy modifier setting that holds the right mouse button gives that button to the rubber band,
// so a right click opens no context menu. The setting is read on each press.
void TestPageItemMenus::rightClickOpensNoMenuWhenCopying()
{
    QFETCH(QPointF, position);

    // The right button as copy modifier; the compare below confirms the value that the next press
    // will read.
    const Test::ScopedSettings copying(
        {{QStringLiteral("pageItem/copyToClipboardModifiers"), int(Qt::RightButton)}});
    QCOMPARE(Settings::instance()->pageItem().copyToClipboardModifiers().toInt(),
             int(Qt::RightButton));
    FakePage page(Layout::size);
    Layout::fill(&page);
    page.setCanAddAndRemoveAnnotations(true);
    Test::InteractionScene scene;
    auto* item = new PageItem(&page, 0);
    QVERIFY(scene.add(item));
    item->startLoadInteractiveElements();
    QVERIFY(Test::waitForElements(item));
    // Counts bands started, to show that the right press taken by the copy setting still starts
    // none.
    QSignalSpy started(item, &PageItem::rubberBandStarted);

    {
        const PopupAnswerer answerer;
        // The right press comes before the menu event, as with a real mouse, and is where the
        // setting is read.
        scene.click(position, Qt::RightButton);
        // The event is taken, yet no menu opens.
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

ZELMORA_TEST_MAIN(TestPageItemMenus)
#include "tst_pageitemmenus.moc"
