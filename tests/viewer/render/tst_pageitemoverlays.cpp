/*
 * Checks the editors that a page item lays over a fake page's form fields and annotations. It
 * covers where each editor sits as the page turns and zooms, which elements get an editor, where
 * focus goes, and how closing the overlay deletes the editors and drops the cached rendering. Each
 * test builds a Fixture, which adds the item to an interaction scene and waits for its elements to
 * load. The test then drives the item through scene clicks, key presses and render parameters.
 * Editors are found as the item's proxy-widget children, by the text their line edit shows.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/pixmapcache.h"

#include <algorithm>

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>

using namespace zelmora;
using zelmora::Test::FakePage;

namespace {

// Taller than wide, so that a turned page shows whether width and height were swapped.
const QSizeF pageSize(400.0, 600.0);
// Item (400, 600) is outside every element below.
const QPointF outside(390.0, 590.0);

// A page item with its elements loaded, shown in a view.
struct Fixture
{
    explicit Fixture(FakePage* page)
    {
        item = new PageItem(page, 0);
        ready = scene.add(item);
        // The elements load asynchronously, so ready is false when the scene could not show the
        // item or when the wait for the elements failed; every test checks it before clicking.
        item->startLoadInteractiveElements();
        ready = ready && Test::waitForElements(item);
    }

    void setParameters(Rotation rotation, qreal scaleFactor)
    {
        // Starts from the default parameters on every call, so only rotation and zoom differ
        // between calls; the scene then places the item again at its new size.
        RenderParameters parameters = defaultRenderParameters();
        parameters.setRotation(rotation);
        parameters.setScaleFactor(scaleFactor);
        item->setRenderParameters(parameters);
        scene.place();
    }

    // The centre of an element's boundary (page fractions) in item coordinates.
    QPointF centreOf(const QRectF& boundary) const
    {
        // normalizedTransform maps page fractions to item coordinates under the current rotation
        // and zoom, so the point follows the element however the page is turned; for firstField
        // upright at zoom 1 it is (200, 315).
        return item->normalizedTransform().mapRect(boundary).center();
    }

    QList<QGraphicsProxyWidget*> proxies() const
    {
        // Only the item's direct children that are proxy widgets, that is, the open editors.
        QList<QGraphicsProxyWidget*> result;
        const QList<QGraphicsItem*> children = item->childItems();
        for (QGraphicsItem* child : children) {
            if (auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(child)) {
                result.append(proxy);
            }
        }
        return result;
    }

    // The proxy whose editor shows `text` (the fake editors show the element's name or contents).
    QGraphicsProxyWidget* proxyShowing(const QString& text) const
    {
        const QList<QGraphicsProxyWidget*> all = proxies();
        // Null when no editor shows the text, and editors that are not a QLineEdit are passed
        // over.
        for (QGraphicsProxyWidget* proxy : all) {
            const auto* editor = qobject_cast<const QLineEdit*>(proxy->widget());
            if (editor != nullptr && editor->text() == text) {
                return proxy;
            }
        }
        return nullptr;
    }

    Test::InteractionScene scene;
    PageItem* item = nullptr;
    bool ready = false;
};

// Whether the item's page is cached; dropping it makes the page render anew.
bool isCached(const PageItem* item)
{
    const auto keys = pixmapCache().keys();
    // A cache key pairs an item with further data, so any key whose first part is this item
    // counts.
    return std::any_of(keys.cbegin(), keys.cend(),
                       [item](const PixmapCacheKey& key) { return key.first == item; });
}

// On the 400 × 600 page these are (100, 300, 200, 30), (100, 420, 200, 30) and (40, 60, 80, 30),
// which do not overlap.
const QRectF firstField(0.25, 0.5, 0.5, 0.05);
const QRectF secondField(0.25, 0.7, 0.5, 0.05);
const QRectF thirdField(0.1, 0.1, 0.2, 0.05);

QList<Test::FakeFormField::Setup> threeFields()
{
    // The trailing true gives each field an editor; fieldWithoutEditor shows that false gives
    // none.
    return {{firstField, QStringLiteral("first"), QSize(), true},
            {secondField, QStringLiteral("second"), QSize(), true},
            {thirdField, QStringLiteral("third"), QSize(), true}};
}

} // namespace

// The editors of form fields and annotations laid over the page.
class TestPageItemOverlays : public QObject
{
    Q_OBJECT

private slots:
    void formFieldEditorGeometry_data();
    void formFieldEditorGeometry();
    void annotationEditorGeometry_data();
    void annotationEditorGeometry();
    void clickOpensEditorsOverAllFields();
    void clickOutsideRemovesEditors();
    void editorHidingItselfClosesOverlay();
    void oneChangeOneModification();
    void fieldWithoutEditor();
};

void TestPageItemOverlays::formFieldEditorGeometry_data()
{
    // The rotation is a count of quarter turns, passed to Rotation() and expected on the proxy as
    // 90 degrees each.
    QTest::addColumn<int>("rotation");
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<QRectF>("geometry");

    // The field covers page points (100, 300)-(300, 330); its editor keeps its own size of
    // 200 × 30 plus 2, turned and scaled with the page, from 2 left of and above the corner
    // that the turn brings to the top left.
    QTest::newRow("upright") << 0 << 1.0 << QRectF(98.0, 298.0, 202.0, 32.0);
    // At zoom 2 the corner (100, 300) moves to (200, 600), but the size stays 202 × 32: geometry()
    // holds the proxy's position and untransformed size, while the zoom lives in scale().
    QTest::newRow("upright, zoom 2") << 0 << 2.0 << QRectF(198.0, 598.0, 202.0, 32.0);
    QTest::newRow("upright, zoom 0.5") << 0 << 0.5 << QRectF(48.0, 148.0, 202.0, 32.0);
    // Field mapped to (-660, 200, 60, 400): its top-right corner is (-600, 200).
    QTest::newRow("90, zoom 2") << 1 << 2.0 << QRectF(-602.0, 198.0, 202.0, 32.0);
    // Turned a quarter, the field spans (-330, 100)-(-300, 300), and the field's own top left is
    // now its top right, (-300, 100); hence (-302, 98).
    QTest::newRow("90") << 1 << 1.0 << QRectF(-302.0, 98.0, 202.0, 32.0);
    // Turned half round, the field spans (-300, -330)-(-100, -300), with its own top left at
    // (-100, -300); the 2 is still taken off along item axes, not turned ones.
    QTest::newRow("180") << 2 << 1.0 << QRectF(-102.0, -302.0, 202.0, 32.0);
    QTest::newRow("180, zoom 0.5") << 2 << 0.5 << QRectF(-52.0, -152.0, 202.0, 32.0);
    // A quarter turn the other way puts the field at (300, -300)-(330, -100), with its own top
    // left at (300, -100).
    QTest::newRow("270") << 3 << 1.0 << QRectF(298.0, -102.0, 202.0, 32.0);
    QTest::newRow("270, zoom 2") << 3 << 2.0 << QRectF(598.0, -202.0, 202.0, 32.0);
}

void TestPageItemOverlays::formFieldEditorGeometry()
{
    QFETCH(int, rotation);
    QFETCH(qreal, scaleFactor);
    QFETCH(QRectF, geometry);

    FakePage page(pageSize);
    page.setFormFields({{firstField, QStringLiteral("first"), QSize(), true}});
    Fixture fixture(&page);
    QVERIFY(fixture.ready);

    // Placed when opened, and placed anew when the page turns or zooms afterwards.
    for (const bool openFirst : {false, true}) {
        fixture.setParameters(Rotation0, 1.0);
        if (openFirst) {
            fixture.scene.click(fixture.centreOf(firstField));
            fixture.setParameters(Rotation(rotation), scaleFactor);
        } else {
            // centreOf reads the transform at the time of the call, so after the turn the click
            // still lands on the field.
            fixture.setParameters(Rotation(rotation), scaleFactor);
            fixture.scene.click(fixture.centreOf(firstField));
        }
        const QList<QGraphicsProxyWidget*> proxies = fixture.proxies();
        QCOMPARE(proxies.size(), 1);
        QCOMPARE(proxies.constFirst()->rotation(), 90.0 * rotation);
        QCOMPARE(proxies.constFirst()->scale(), scaleFactor);
        QCOMPARE(proxies.constFirst()->geometry(), geometry);
        // Closes the overlay so that the next pass starts without an editor.
        fixture.item->hideFormFieldOverlay(false);
    }
}

void TestPageItemOverlays::annotationEditorGeometry_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<QRectF>("boundary");
    QTest::addColumn<QSize>("editorSize");
    QTest::addColumn<QRectF>("geometry");

    // Annotation editors stay upright and unscaled, so the expected rectangles are item
    // coordinates at the editor's own size.
    const QSize editor(100, 40);
    // Centred on the annotation's centre (120, 330), at the editor's size.
    QTest::newRow("centred") << 0 << 1.0 << QRectF(0.25, 0.5, 0.1, 0.1) << editor
                             << QRectF(70.0, 310.0, 100.0, 40.0);
    // Centred on (10, 15), the editor would start at (-40, -5); it is moved in to 2 from the page
    // edges and keeps its size.
    QTest::newRow("pushed in from the top left")
        << 0 << 1.0 << QRectF(0.0, 0.0, 0.05, 0.05) << editor << QRectF(2.0, 2.0, 100.0, 40.0);
    // Centred on (390, 585), the editor would end at (440, 605); it keeps its start of (340, 565)
    // and is cut to end 2 short of (400, 600), giving 58 × 33.
    QTest::newRow("cut at the bottom right")
        << 0 << 1.0 << QRectF(0.95, 0.95, 0.05, 0.05) << editor << QRectF(340.0, 565.0, 58.0, 33.0);
    // Too large on both axes, it fills the page less 2 on each side.
    QTest::newRow("larger than the page") << 0 << 1.0 << QRectF(0.25, 0.5, 0.1, 0.1)
                                          << QSize(1000, 1000) << QRectF(2.0, 2.0, 396.0, 596.0);
    // Not turned: the page spans (-1200, 0)-(0, 800) and the centre lies at (-660, 240).
    QTest::newRow("90, zoom 2") << 1 << 2.0 << QRectF(0.25, 0.5, 0.1, 0.1) << editor
                                << QRectF(-710.0, 220.0, 100.0, 40.0);
    // The same rule on the turned page at zoom 2, which spans (-1200, 0)-(0, 800), gives (-1198,
    // 2) and 1196 × 796.
    QTest::newRow("90, zoom 2, larger than the page")
        << 1 << 2.0 << QRectF(0.25, 0.5, 0.1, 0.1) << QSize(2000, 2000)
        << QRectF(-1198.0, 2.0, 1196.0, 796.0);
}

void TestPageItemOverlays::annotationEditorGeometry()
{
    QFETCH(int, rotation);
    QFETCH(qreal, scaleFactor);
    QFETCH(QRectF, boundary);
    QFETCH(QSize, editorSize);
    QFETCH(QRectF, geometry);

    FakePage page(pageSize);
    page.setAnnotations({{boundary, QStringLiteral("note"), editorSize}});
    Fixture fixture(&page);
    QVERIFY(fixture.ready);
    fixture.setParameters(Rotation(rotation), scaleFactor);

    fixture.scene.click(fixture.centreOf(boundary));
    QVERIFY(fixture.item->showsAnnotationOverlay());
    const QList<QGraphicsProxyWidget*> proxies = fixture.proxies();
    QCOMPARE(proxies.size(), 1);
    // Unlike a form field editor, an annotation editor takes neither the page's turn nor its zoom.
    QCOMPARE(proxies.constFirst()->rotation(), 0.0);
    QCOMPARE(proxies.constFirst()->scale(), 1.0);
    QCOMPARE(proxies.constFirst()->geometry(), geometry);
}

void TestPageItemOverlays::clickOpensEditorsOverAllFields()
{
    FakePage page(pageSize);
    page.setFormFields(threeFields());
    Fixture fixture(&page);
    QVERIFY(fixture.ready);
    // The focus check below needs an active window.
    fixture.scene.view()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fixture.scene.view()));

    fixture.scene.click(fixture.centreOf(secondField));
    QVERIFY(fixture.item->showsFormFieldOverlay());
    QCOMPARE(fixture.proxies().size(), 3);
    QGraphicsProxyWidget* const second = fixture.proxyShowing(QStringLiteral("second"));
    QVERIFY(second != nullptr);
    // Focus goes to the editor of the clicked field, not to the first editor made.
    QCOMPARE(fixture.scene.scene()->focusItem(), second);
    for (QGraphicsProxyWidget* proxy : fixture.proxies()) {
        QVERIFY(proxy->isVisible());
    }

    // The editors cover their fields, so further clicks there reach the editors.
    QCOMPARE(fixture.scene.scene()->itemAt(fixture.item->mapToScene(fixture.centreOf(thirdField)),
                                           QTransform()),
             fixture.proxyShowing(QStringLiteral("third")));
}

void TestPageItemOverlays::clickOutsideRemovesEditors()
{
    FakePage page(pageSize);
    page.setFormFields(threeFields());
    Fixture fixture(&page);
    QVERIFY(fixture.ready);
    fixture.scene.click(fixture.centreOf(firstField));
    // Each QPointer turns null once its proxy is deleted, which shows when the editors go.
    QList<QPointer<QGraphicsProxyWidget>> proxies;
    for (QGraphicsProxyWidget* proxy : fixture.proxies()) {
        proxies.append(proxy);
    }
    QCOMPARE(proxies.size(), 3);
    // Painting first puts the page in the cache, so that dropping it on close can be seen; renders
    // is the count to beat afterwards.
    Test::paintRendered(fixture.item);
    QVERIFY(isCached(fixture.item));
    const int renders = page.renderCallCount();

    fixture.scene.click(outside);
    QVERIFY(!fixture.item->showsFormFieldOverlay());
    // Removed later, not while the click is being handled.
    for (const QPointer<QGraphicsProxyWidget>& proxy : std::as_const(proxies)) {
        QVERIFY(!proxy.isNull());
    }
    // Runs the deferred deletions posted by the close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QGraphicsProxyWidget>& proxy : std::as_const(proxies)) {
        QVERIFY(proxy.isNull());
    }
    // The page is rendered anew, with what the editors changed.
    QVERIFY(!isCached(fixture.item));
    Test::paintRendered(fixture.item);
    QVERIFY(page.renderCallCount() > renders);
}

void TestPageItemOverlays::editorHidingItselfClosesOverlay()
{
    FakePage page(pageSize);
    page.setFormFields(threeFields());
    Fixture fixture(&page);
    QVERIFY(fixture.ready);
    fixture.scene.click(fixture.centreOf(firstField));
    QCOMPARE(fixture.proxies().size(), 3);
    Test::paintRendered(fixture.item);
    QVERIFY(isCached(fixture.item));

    // As an editor does on Return or Escape.
    fixture.proxyShowing(QStringLiteral("second"))->widget()->hide();
    QVERIFY(!fixture.item->showsFormFieldOverlay());
    // Hiding alone closes the overlay and drops the cached page at once; only the deletion of the
    // proxies waits for the posted events.
    QVERIFY(!isCached(fixture.item));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(fixture.proxies().isEmpty());
}

void TestPageItemOverlays::oneChangeOneModification()
{
    FakePage page(pageSize);
    page.setFormFields(threeFields());
    // The note covers (200, 60, 40, 60) on the page, away from all three fields.
    page.setAnnotations({{QRectF(0.5, 0.1, 0.1, 0.1), QStringLiteral("note"), QSize(40, 20)}});
    Fixture fixture(&page);
    QVERIFY(fixture.ready);
    // The spy lives across both openings, so its count keeps adding up.
    QSignalSpy modified(fixture.item, &PageItem::wasModified);

    // Opened twice, so that a connection made per opening would show.
    for (int opening = 1; opening <= 2; ++opening) {
        fixture.scene.click(fixture.centreOf(firstField));
        QTest::keyClick(fixture.proxyShowing(QStringLiteral("second"))->widget(), Qt::Key_X);
        // One per key: 1 after the first opening and 3 after the second, where a connection left
        // from the first opening would count the key twice.
        QCOMPARE(modified.count(), 2 * opening - 1);
        // Clicked while the form overlay is open, the note still gets its own editor.
        fixture.scene.click(fixture.centreOf(QRectF(0.5, 0.1, 0.1, 0.1)));
        QVERIFY(fixture.item->showsAnnotationOverlay());
        QTest::keyClick(fixture.proxyShowing(QStringLiteral("note"))->widget(), Qt::Key_Y);
        QCOMPARE(modified.count(), 2 * opening);
        // Closes the overlays and deletes their editors, so the next opening makes new ones.
        fixture.scene.click(outside);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TestPageItemOverlays::fieldWithoutEditor()
{
    FakePage page(pageSize);
    // The false leaves the button without an editor, while first keeps one.
    page.setFormFields({{firstField, QStringLiteral("first"), QSize(), true},
                        {secondField, QStringLiteral("button"), QSize(), false}});
    page.setAnnotations({{QRectF(0.5, 0.1, 0.1, 0.1), QStringLiteral("square"), QSize(), false}});
    Fixture fixture(&page);
    QVERIFY(fixture.ready);

    // Nothing to edit there: no editor over it, but the page's other fields get theirs.
    fixture.scene.click(fixture.centreOf(secondField));
    // Clicking the field that has no editor still opens editors for the page's other fields.
    QCOMPARE(fixture.proxies().size(), 1);
    QVERIFY(fixture.proxyShowing(QStringLiteral("first")) != nullptr);

    fixture.scene.click(fixture.centreOf(QRectF(0.5, 0.1, 0.1, 0.1)));
    // An annotation without an editor opens no overlay.
    QVERIFY(!fixture.item->showsAnnotationOverlay());
}

ZELMORA_TEST_MAIN(TestPageItemOverlays)
#include "tst_pageitemoverlays.moc"
