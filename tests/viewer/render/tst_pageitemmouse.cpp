/*
 * Presses, releases and drags the pointer over the interactive layout page and checks, through a
 * log of the page item's signals, which links are followed and which rubber bands start, finish,
 * copy text, add an annotation or ask for a zoom. Fixture builds the page, the item at a given
 * index and display mode, and the scene, waiting for the item's elements; setScaleFactor zooms it
 * afterwards. Menus opened by a band are answered by a PopupAnswerer made before the drag. Results
 * are read back from the fake page, the clipboard and the log.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/interactivepage.h"
#include "tests/viewer/render/popupanswerer.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QClipboard>
#include <QGraphicsScene>
#include <QSignalSpy>

using namespace zelmora;
using zelmora::Test::FakePage;
using zelmora::Test::PopupAnswerer;
namespace Layout = zelmora::Test::InteractivePage;

namespace {

// A page item on the layout page, its elements loaded, shown in a view.
struct Fixture
{
    // index goes to the PageItem as its page index; zoomToSelection uses 4 to show how the signal
    // numbers pages.
    explicit Fixture(PageItem::DisplayMode displayMode = PageItem::NormalDisplay, int index = 0)
        : page(Layout::size)
    {
        Layout::fill(&page);
        item = new PageItem(&page, index, displayMode);
        // Stays false if the scene refuses the item or the elements never arrive, and the wait is
        // skipped after a failure.
        ready = scene.add(item);
        item->startLoadInteractiveElements();
        ready = ready && Test::waitForElements(item);
    }

    void setScaleFactor(qreal scaleFactor)
    {
        // Starts from the defaults so only the scale changes; scene.place() follows, before any
        // event is sent at the scaled points.
        RenderParameters parameters = defaultRenderParameters();
        parameters.setScaleFactor(scaleFactor);
        item->setRenderParameters(parameters);
        scene.place();
    }

    FakePage page;
    Test::InteractionScene scene;
    PageItem* item = nullptr;
    bool ready = false;
};

// Every signal of the item that a click or a rubber band may emit, as "name(arguments)".
class SignalLog
{
public:
    // Each connection uses m_context as its context object, so all of them end when the log is
    // destroyed and no lambda outlives the this it captures; entries keep the order of emission.
    explicit SignalLog(PageItem* item)
    {
        // newTab goes through arg as a number, giving the 0 and 1 of the expected rows.
        QObject::connect(
            item, qOverload<bool, int, qreal, qreal>(&PageItem::linkClicked), &m_context,
            [this](bool newTab, int page, qreal left, qreal top) {
                m_entries.append(
                    QStringLiteral("page(%1,%2,%3,%4)").arg(newTab).arg(page).arg(left).arg(top));
            });
        QObject::connect(
            item, qOverload<bool, const QString&, int>(&PageItem::linkClicked), &m_context,
            [this](bool newTab, const QString& fileName, int page) {
                m_entries.append(
                    QStringLiteral("file(%1,%2,%3)").arg(newTab).arg(fileName).arg(page));
            });
        QObject::connect(
            item, qOverload<const QString&>(&PageItem::linkClicked), &m_context,
            [this](const QString& url) { m_entries.append(QStringLiteral("url(%1)").arg(url)); });
        QObject::connect(item, &PageItem::rubberBandStarted, &m_context,
                         [this]() { m_entries.append(QStringLiteral("started")); });
        QObject::connect(item, &PageItem::rubberBandFinished, &m_context,
                         [this]() { m_entries.append(QStringLiteral("finished")); });
        QObject::connect(item, &PageItem::zoomToSelection, &m_context,
                         [this](int page, const QRectF& rect) {
                             m_entries.append(QStringLiteral("zoom(%1,%2,%3,%4,%5)")
                                                  .arg(page)
                                                  .arg(rect.x())
                                                  .arg(rect.y())
                                                  .arg(rect.width())
                                                  .arg(rect.height()));
                         });
        QObject::connect(item, &PageItem::wasModified, &m_context,
                         [this]() { m_entries.append(QStringLiteral("modified")); });
    }

    // Returns a copy, so a test can compare it while later signals still arrive.
    QStringList entries() const { return m_entries; }

private:
    QObject m_context;
    QStringList m_entries;
};

} // namespace

// Clicks on links and the rubber bands that copy text, add annotations and zoom, with the
// default modifier settings: Shift copies, Ctrl adds an annotation, Ctrl+Shift zooms.
class TestPageItemMouse : public QObject
{
    Q_OBJECT

private slots:
    void links_data();
    void links();
    void copyText_data();
    void copyText();
    void addAnnotation_data();
    void addAnnotation();
    void addAnnotationRefusedByModel();
    void zoomToSelection();
    void bandStopsAtThePageEdge();
    void plainDragDrawsNoBand();
    void modeSetByViewLastsOneBand();
    void itemDeletedWhileMenuOpen_data();
    void itemDeletedWhileMenuOpen();
};

// Each row hovers the position, presses with the button and modifiers, and expects exactly the
// logged signals; an empty list also means the press is not taken.
void TestPageItemMouse::links_data()
{
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("expected");

    const int normal = PageItem::NormalDisplay;
    const int presentation = PageItem::PresentationDisplay;
    const int left = Qt::LeftButton;
    const int middle = Qt::MiddleButton;
    const QStringList none;

    // page(newTab, page, left, top): a left click follows the internal link to page 2 at left
    // 0.25, top 0.5, in the same tab.
    QTest::newRow("page") << normal << Layout::internalLink << left << 0
                          << QStringList {QStringLiteral("page(0,2,0.25,0.5)")};
    // The middle button only sets newTab, to 1.
    QTest::newRow("page in a new tab") << normal << Layout::internalLink << middle << 0
                                       << QStringList {QStringLiteral("page(1,2,0.25,0.5)")};
    QTest::newRow("other file") << normal << Layout::otherFileLink << left << 0
                                << QStringList {QStringLiteral("file(0,other.pdf,3)")};
    QTest::newRow("other file in a new tab") << normal << Layout::otherFileLink << middle << 0
                                             << QStringList {QStringLiteral("file(1,other.pdf,3)")};
    QTest::newRow("URL") << normal << Layout::urlLink << left << 0
                         << QStringList {QStringLiteral("url(https://example.org/page)")};
    // A right press, or a left press with Alt, follows nothing and is not taken.
    QTest::newRow("right button") << normal << Layout::internalLink << int(Qt::RightButton) << 0
                                  << none;
    QTest::newRow("with Alt") << normal << Layout::internalLink << left << int(Qt::AltModifier)
                              << none;
    // In presentation mode only page links are followed; links to another file and URLs are
    // ignored, even with the middle button.
    QTest::newRow("presentation: page") << presentation << Layout::internalLink << left << 0
                                        << QStringList {QStringLiteral("page(0,2,0.25,0.5)")};
    QTest::newRow("presentation: other file")
        << presentation << Layout::otherFileLink << left << 0 << none;
    QTest::newRow("presentation: URL") << presentation << Layout::urlLink << middle << 0 << none;
}

void TestPageItemMouse::links()
{
    QFETCH(int, displayMode);
    QFETCH(QPointF, position);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QStringList, expected);

    Fixture fixture {PageItem::DisplayMode(displayMode)};
    QVERIFY(fixture.ready);
    const SignalLog log(fixture.item);
    // Hovering first gives the item the pointing hand over the link, which a taken press must then
    // clear.
    fixture.scene.hover(position);

    // press returns whether the item took the event.
    const bool taken = fixture.scene.press(position, Qt::MouseButton(button),
                                           Qt::KeyboardModifiers::fromInt(modifiers));
    QCOMPARE(log.entries(), expected);
    QCOMPARE(taken, !expected.isEmpty());
    // A followed link gives up the pointing hand at once.
    if (taken) {
        QVERIFY(!fixture.item->hasCursor());
    }
    // Released to close the press the row made, whatever it did.
    fixture.scene.release(position, Qt::MouseButton(button),
                          Qt::KeyboardModifiers::fromInt(modifiers));
}

// entries lists the copy menu's visible entries; with no text the menu never shows and the
// clipboard keeps its content.
void TestPageItemMouse::copyText_data()
{
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");

    // The offscreen clipboard has no selection, so that entry never shows.
    QTest::newRow("text") << 1.0 << QStringLiteral("Copied words")
                          << QStringList {QStringLiteral("Copy &text")};
    QTest::newRow("text at zoom 2")
        << 2.0 << QStringLiteral("Copied words") << QStringList {QStringLiteral("Copy &text")};
    QTest::newRow("no text") << 1.0 << QString() << QStringList();
}

void TestPageItemMouse::copyText()
{
    QFETCH(qreal, scaleFactor);
    QFETCH(QString, text);
    QFETCH(QStringList, entries);

    Fixture fixture;
    QVERIFY(fixture.ready);
    fixture.setScaleFactor(scaleFactor);
    fixture.page.setText(text);
    // A known value, so a copy that did not happen shows as an unchanged clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const SignalLog log(fixture.item);

    const PopupAnswerer answerer(QStringLiteral("Copy &text"));
    // Drawn from bottom right to top left and scaled: at factor 2, from (640, 600) to (240, 440);
    // normalised and divided by the scale this is (120, 220) with size 200 by 80 at both factors.
    fixture.scene.drag(QPointF(320.0, 300.0) * scaleFactor, QPointF(120.0, 220.0) * scaleFactor,
                       Qt::ShiftModifier);
    // The menu shows once the text has been read on the pool.
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(answerer.visibleEntries(), entries);
    // The band, normalised, in page points.
    QCOMPARE(fixture.page.textRects(), QList<QRectF> {QRectF(120.0, 220.0, 200.0, 80.0)});
    QCOMPARE(QApplication::clipboard()->text(), text.isEmpty() ? QStringLiteral("before") : text);
    // Copying emits no wasModified; the band's two signals are all.
    QCOMPARE(log.entries(), (QStringList {QStringLiteral("started"), QStringLiteral("finished")}));
    // A band drawn with modifiers leaves the mode at ModifiersMode, and the item has no cursor set
    // afterwards.
    QCOMPARE(fixture.item->rubberBandMode(), ModifiersMode);
    QVERIFY(!fixture.item->hasCursor());
}

void TestPageItemMouse::addAnnotation_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRectF>("boundary");
    // editorShown is whether the new annotation opens its editor at once: only the text annotation
    // does.
    QTest::addColumn<bool>("editorShown");

    // The band runs from (100, 200) to (300, 300) of the 400-point page.
    QTest::newRow("highlight") << QStringLiteral("Add &highlight") << QStringLiteral("highlight")
                               << QRectF(0.25, 0.5, 0.5, 0.25) << false;
    // A 24-point square at the band's top-left corner, opened for editing.
    QTest::newRow("text") << QStringLiteral("Add &text") << QStringLiteral("text")
                          << QRectF(0.25, 0.5, 0.06, 0.06) << true;
}

void TestPageItemMouse::addAnnotation()
{
    QFETCH(QString, choice);
    QFETCH(QString, kind);
    QFETCH(QRectF, boundary);
    QFETCH(bool, editorShown);

    Fixture fixture;
    QVERIFY(fixture.ready);
    fixture.page.setCanAddAndRemoveAnnotations(true);
    const SignalLog log(fixture.item);

    const PopupAnswerer answerer(choice);
    // Ctrl draws the annotation band; the answerer picks the row's entry once the menu shows.
    fixture.scene.drag(QPointF(100.0, 200.0), QPointF(300.0, 300.0), Qt::ControlModifier);
    // Both entries show, text before highlight, whichever is picked.
    QCOMPARE(answerer.visibleEntries(),
             (QStringList {QStringLiteral("Add &text"), QStringLiteral("Add &highlight")}));
    const QList<FakePage::AnnotationCall> calls = fixture.page.annotationCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.constFirst().kind, kind);
    QCOMPARE(calls.constFirst().boundary, boundary);
    // Both kinds are added in yellow.
    QCOMPARE(calls.constFirst().color, QColor(Qt::yellow));
    // modified comes between started and finished, as the menu is answered while the band is being
    // released.
    QCOMPARE(log.entries(),
             (QStringList {QStringLiteral("started"), QStringLiteral("modified"),
                           QStringLiteral("finished")}));
    QCOMPARE(fixture.item->showsAnnotationOverlay(), editorShown);

    // The new annotation is the item's now.
    fixture.item->hideAnnotationOverlay(false);
    fixture.scene.hover(QPointF(102.0, 202.0));
    QCOMPARE(fixture.item->cursor().shape(), Qt::PointingHandCursor);
}

// Without setCanAddAndRemoveAnnotations(true) the Ctrl band still starts and finishes, but no menu
// opens and nothing is added.
void TestPageItemMouse::addAnnotationRefusedByModel()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    const SignalLog log(fixture.item);

    const PopupAnswerer answerer(QStringLiteral("Add &text"));
    fixture.scene.drag(QPointF(100.0, 200.0), QPointF(300.0, 300.0), Qt::ControlModifier);
    QVERIFY(!answerer.answered());
    QVERIFY(fixture.page.annotationCalls().isEmpty());
    QCOMPARE(log.entries(), (QStringList {QStringLiteral("started"), QStringLiteral("finished")}));
}

void TestPageItemMouse::zoomToSelection()
{
    // The signal counts pages from 1.
    Fixture fixture(PageItem::NormalDisplay, 4);
    QVERIFY(fixture.ready);
    const SignalLog log(fixture.item);

    // Normalised, the band is at (100, 100) with size 200 by 100; over 400 points that is 0.25,
    // 0.25, 0.5, 0.25, and index 4 shows as page 5.
    fixture.scene.drag(QPointF(300.0, 100.0), QPointF(100.0, 200.0),
                       Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(log.entries(),
             (QStringList {QStringLiteral("started"), QStringLiteral("zoom(5,0.25,0.25,0.5,0.25)"),
                           QStringLiteral("finished")}));
}

void TestPageItemMouse::bandStopsAtThePageEdge()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    const SignalLog log(fixture.item);

    const Qt::KeyboardModifiers zoom = Qt::ControlModifier | Qt::ShiftModifier;
    // The logged rectangle runs from (200, 200) to (300, 350), 100 by 150 points or 0.25 by 0.375:
    // the moves to (380, 450) and (500, 500) and the release there leave the band where the last
    // move inside the page put it.
    fixture.scene.press(QPointF(200.0, 200.0), Qt::LeftButton, zoom);
    fixture.scene.move(QPointF(300.0, 350.0), Qt::LeftButton, zoom);
    fixture.scene.move(QPointF(380.0, 450.0), Qt::LeftButton, zoom);
    fixture.scene.move(QPointF(500.0, 500.0), Qt::LeftButton, zoom);
    fixture.scene.release(QPointF(500.0, 500.0), Qt::LeftButton, zoom);
    QCOMPARE(log.entries(),
             (QStringList {QStringLiteral("started"), QStringLiteral("zoom(1,0.5,0.5,0.25,0.375)"),
                           QStringLiteral("finished")}));
}

void TestPageItemMouse::plainDragDrawsNoBand()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    // Text on the page, so an empty textRects shows that no copy was attempted.
    fixture.page.setText(QStringLiteral("words"));
    const SignalLog log(fixture.item);

    const PopupAnswerer answerer;
    // No modifiers: a plain left drag starts no band and opens no menu.
    fixture.scene.drag(QPointF(100.0, 300.0), QPointF(300.0, 380.0));
    QVERIFY(!answerer.answered());
    QVERIFY(log.entries().isEmpty());
    QVERIFY(fixture.page.textRects().isEmpty());
}

void TestPageItemMouse::modeSetByViewLastsOneBand()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    const SignalLog log(fixture.item);

    // Set by the view rather than by modifiers, for the next band only.
    fixture.item->setRubberBandMode(ZoomToSelectionMode);
    // Any button starts the band, and no link is followed under it.
    fixture.scene.press(Layout::internalLink, Qt::RightButton);
    // From the link to (100, 100) the band measures 50 points each way, 0.125 of the page, as the
    // logged zoom shows.
    fixture.scene.move(QPointF(100.0, 100.0), Qt::RightButton);
    fixture.scene.release(QPointF(100.0, 100.0), Qt::RightButton);
    // The mode is spent, so this plain drag logs nothing more.
    fixture.scene.drag(QPointF(100.0, 300.0), QPointF(300.0, 380.0));
    QCOMPARE(
        log.entries(),
        (QStringList {QStringLiteral("started"), QStringLiteral("zoom(1,0.125,0.125,0.125,0.125)"),
                      QStringLiteral("finished")}));
    QCOMPARE(fixture.item->rubberBandMode(), ModifiersMode);
}

// signalsSent and clipboard are what is left after the answerer's callback deletes the item from
// inside the menu.
void TestPageItemMouse::itemDeletedWhileMenuOpen_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("signalsSent");
    QTest::addColumn<QString>("clipboard");

    // The copy menu shows after the band has finished, once the text has been read; it holds that
    // text, and still copies it.
    QTest::newRow("copy text") << int(Qt::ShiftModifier) << QStringLiteral("Copy &text")
                               << QStringList {QStringLiteral("started"),
                                               QStringLiteral("finished")}
                               << QStringLiteral("words");
    // The annotation menu shows while the band is released, and the item is needed to add one.
    QTest::newRow("add annotation")
        << int(Qt::ControlModifier) << QStringLiteral("Add &highlight")
        << QStringList {QStringLiteral("started")} << QStringLiteral("before");
}

void TestPageItemMouse::itemDeletedWhileMenuOpen()
{
    QFETCH(int, modifiers);
    QFETCH(QString, choice);
    QFETCH(QStringList, signalsSent);
    QFETCH(QString, clipboard);

    Fixture fixture;
    QVERIFY(fixture.ready);
    // The page has text and allows annotations, so either menu can open.
    fixture.page.setText(QStringLiteral("words"));
    fixture.page.setCanAddAndRemoveAnnotations(true);
    QPointer<PageItem> item(fixture.item);
    const SignalLog log(fixture.item);
    // A known value that marks a clipboard no copy reached.
    QApplication::clipboard()->setText(QStringLiteral("before"));

    // As a reload would while the menu is open.
    const PopupAnswerer answerer(choice, [&item]() { delete item.data(); });
    // For the annotation row the item is gone before it can emit finished, so only started is
    // logged.
    fixture.scene.drag(QPointF(100.0, 200.0), QPointF(300.0, 300.0),
                       Qt::KeyboardModifiers::fromInt(modifiers));
    // Polled, since the copy menu waits for the text read on the pool.
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), zelmora::Test::tryTimeoutMs);
    QVERIFY(item.isNull());
    // The highlight is chosen, yet nothing reaches the page once the item is gone.
    QVERIFY(fixture.page.annotationCalls().isEmpty());
    QCOMPARE(log.entries(), signalsSent);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

ZELMORA_TEST_MAIN(TestPageItemMouse)
#include "tst_pageitemmouse.moc"
