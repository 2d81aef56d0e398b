/*
 * Fills a fake page with the InteractivePage layout, loads its elements and text order into a page
 * item in a scene, and then moves the pointer to read the item's cursor, the viewport's cursor and
 * the tool tip. The data-driven test covers each kind of spot in normal and presentation display.
 * The other test shows that a held key leaves the cursor unset, and that a rubber-band mode sets
 * the cross until ModifiersMode brings hovering back.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/interactivepage.h"
#include "viewer/render/pageitem.h"

#include <QGraphicsView>
#include <QToolTip>

using namespace zelmora;
using zelmora::Test::FakePage;
namespace Layout = zelmora::Test::InteractivePage;

// What the pointer shows over a page: cursors and tool tips over links, annotations, form
// fields and text, in the document view and in a presentation.
class TestPageItemHover : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hover_data();
    void hover();
    void modifiersAndModesKeepTheCursor();
};

// Runs before every row, so a tool tip left from the last row cannot make the next comparison pass
// or fail.
void TestPageItemHover::init()
{
    // A tool tip hides after a delay; start from none.
    QToolTip::hideText();
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::text().isEmpty(), zelmora::Test::tryTimeoutMs);
}

void TestPageItemHover::hover_data()
{
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<QPointF>("position");
    // Qt::ArrowCursor stands for none set.
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("toolTip");

    const int normal = PageItem::NormalDisplay;
    const int presentation = PageItem::PresentationDisplay;
    const int hand = Qt::PointingHandCursor;
    const int none = Qt::ArrowCursor;

    QTest::newRow("link within the document")
        << normal << Layout::internalLink << hand << QStringLiteral("Go to page 2.");
    QTest::newRow("link into another file") << normal << Layout::otherFileLink << hand
                                            << QStringLiteral("Go to page 3 of file 'other.pdf'.");
    QTest::newRow("URL") << normal << Layout::urlLink << hand
                         << QStringLiteral("Open 'https://example.org/page'.");
    QTest::newRow("annotation") << normal << Layout::annotation << hand
                                << Layout::annotationContents;
    QTest::newRow("form field") << normal << Layout::formField << hand
                                << QStringLiteral("Edit form field 'name'.");
    QTest::newRow("text") << normal << Layout::text << int(Qt::IBeamCursor) << QString();
    // The box is (250, 150, 10, 12); the I-beam reaches 6 beside and 8 above and below it.
    QTest::newRow("beside the text")
        << normal << QPointF(245.0, 143.0) << int(Qt::IBeamCursor) << QString();
    // (243, 156) is 7 left of the box's left edge at 250, one past the reach of 6; (255, 171) is 9
    // below its bottom at 162, one past the reach of 8.
    QTest::newRow("too far beside the text")
        << normal << QPointF(243.0, 156.0) << none << QString();
    QTest::newRow("too far below the text") << normal << QPointF(255.0, 171.0) << none << QString();
    QTest::newRow("nothing") << normal << Layout::empty << none << QString();

    // In a presentation only the link within the document keeps the hand and the tool tip; the
    // other spots show neither.
    QTest::newRow("presentation: link within the document")
        << presentation << Layout::internalLink << hand << QStringLiteral("Go to page 2.");
    QTest::newRow("presentation: link into another file")
        << presentation << Layout::otherFileLink << none << QString();
    QTest::newRow("presentation: URL") << presentation << Layout::urlLink << none << QString();
    QTest::newRow("presentation: annotation")
        << presentation << Layout::annotation << none << QString();
    QTest::newRow("presentation: text") << presentation << Layout::text << none << QString();
}

void TestPageItemHover::hover()
{
    QFETCH(int, displayMode);
    QFETCH(QPointF, position);
    QFETCH(int, cursor);
    QFETCH(QString, toolTip);

    FakePage page(Layout::size);
    Layout::fill(&page);
    Test::InteractionScene scene;
    auto* item = new PageItem(&page, 0, PageItem::DisplayMode(displayMode));
    QVERIFY(scene.add(item));
    item->startLoadInteractiveElements();
    QVERIFY(Test::waitForElements(item));
    QVERIFY(Test::waitForTextOrder(item));

    // Coming from a spot with nothing, so that a stale cursor cannot pass.
    scene.hover(Layout::empty);
    scene.hover(position);
    // An item with no cursor set counts as ArrowCursor, which the data uses for none.
    const Qt::CursorShape shape = item->hasCursor() ? item->cursor().shape() : Qt::ArrowCursor;
    QCOMPARE(int(shape), cursor);
    QCOMPARE(QToolTip::text(), toolTip);
    // The I-beam must also reach the view's viewport, not just be set on the item.
    if (cursor == Qt::IBeamCursor) {
        QCOMPARE(scene.view()->viewport()->cursor().shape(), Qt::IBeamCursor);
    }

    // Leaving an element unsets the cursor again.
    scene.hover(Layout::empty);
    QVERIFY(!item->hasCursor());
    // The viewport falls back to the arrow as well, so no cursor is left over from the text.
    QCOMPARE(scene.view()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TestPageItemHover::modifiersAndModesKeepTheCursor()
{
    FakePage page(Layout::size);
    Layout::fill(&page);
    Test::InteractionScene scene;
    auto* item = new PageItem(&page, 0);
    QVERIFY(scene.add(item));
    item->startLoadInteractiveElements();
    QVERIFY(Test::waitForElements(item));

    // A held key leaves the cursor as it was.
    scene.move(Layout::internalLink, Qt::NoButton, Qt::ControlModifier);
    // Moving over the link with Ctrl held sets neither a cursor nor a tool tip.
    QVERIFY(!item->hasCursor());
    QVERIFY(QToolTip::text().isEmpty());

    // A rubber-band mode shows the cross wherever the pointer is.
    item->setRubberBandMode(ZoomToSelectionMode);
    // Setting the mode alone sets the cross, before any hover.
    QCOMPARE(item->cursor().shape(), Qt::CrossCursor);
    scene.hover(Layout::internalLink);
    scene.hover(Layout::text);
    QCOMPARE(item->cursor().shape(), Qt::CrossCursor);
    QVERIFY(QToolTip::text().isEmpty());

    // Setting RubberBandMode(7) is not taken: the mode stays ZoomToSelectionMode.
    item->setRubberBandMode(RubberBandMode(7));
    QCOMPARE(item->rubberBandMode(), ZoomToSelectionMode);
    // Leaving the rubber-band mode unsets the cross, and the next hover over the link shows the
    // hand again.
    item->setRubberBandMode(ModifiersMode);
    QVERIFY(!item->hasCursor());
    scene.hover(Layout::internalLink);
    QCOMPARE(item->cursor().shape(), Qt::PointingHandCursor);
}

ZELMORA_TEST_MAIN(TestPageItemHover)
#include "tst_pageitemhover.moc"
