/*
 * Checks PresentationView, a full-screen view showing one page at a time, over model pages that
 * PresentationPages provides. init builds ten fresh pages, one of them wide, and a shown view for
 * each test, and cleanup destroys the view before the pages it was built over. Most tests drive
 * the view through slots, keys and wheel events and read its page, scale mode, factor, rotation
 * and flags back. The last three tests drop that view and open a PDF in a DocumentView, whose
 * startPresentation opens a presentation that findPresentation locates.
 */
#include "tests/support/testenvironment.h"
#include "tests/viewer/presentationsupport.h"
#include "viewer/documentview.h"
#include "viewer/presentationview.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// The "last page" rows of the data tables expect this count.
constexpr int pageCount = 10;
// Page 2 is wide, so that pages of two shapes are fitted.
constexpr int widePage = 2;

// Pages are numbered from 1, the item list from 0.
PageItem* itemOf(const PresentationView& view, int page)
{
    return pageItems(view).at(page - 1);
}

// In the fit modes each page has a scale of its own, so this differs from the view's scale factor.
qreal scaleOf(const PresentationView& view, int page)
{
    return itemOf(view, page)->renderParameters().scaleFactor();
}

// Only the current page is shown, and the scene is exactly that page.
void verifyShowsOnly(const PresentationView& view, int page)
{
    // Every item but the current page's is hidden; the shown one sits at the origin and the scene
    // rectangle equals its bounding rectangle.
    const QList<PageItem*> items = pageItems(view);
    for (const PageItem* item : items) {
        QCOMPARE(item->isVisible(), item->index() + 1 == page);
    }
    const PageItem* item = items.at(page - 1);
    QCOMPARE(item->pos(), QPointF());
    QCOMPARE(view.scene()->sceneRect(), item->boundingRect());
}

// Allows one pixel for rounding: the rectangle fits inside the size and touches at least one edge.
// For example, 450 by 600.3 fits 800 by 600, because the height is within one pixel of 600.
bool fitsInto(const QRectF& rect, const QSize& size)
{
    return rect.width() <= size.width() + 1.0 && rect.height() <= size.height() + 1.0
        && (qAbs(rect.width() - size.width()) <= 1.0 || qAbs(rect.height() - size.height()) <= 1.0);
}

void sendWheel(PresentationView& view, const QPoint& angleDelta, Qt::KeyboardModifiers modifiers,
               bool* accepted)
{
    const QPointF center = QRectF(view.viewport()->rect()).center();
    // No pixel delta and not inverted, so the view can only read the angle delta; 120 is one wheel
    // notch.
    QWheelEvent event(center, view.viewport()->mapToGlobal(center), QPoint(), angleDelta,
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // Cleared before sending, so the flag after the call says whether the view took the event.
    event.setAccepted(false);
    QApplication::sendEvent(view.viewport(), &event);
    *accepted = event.isAccepted();
}

} // namespace

// The presentation view over model pages it does not own: page commands, history, links, fit
// modes, zoom, rotation, flags, keys and wheel; and the document view opening one over its own
// pages and closing it with its document.
class TestPresentationView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsOnTheFirstPageFittedToTheScreen();
    void pageCommands_data();
    void pageCommands();
    void onePageDocumentIgnoresPageCommands();
    void historyMovesWithoutTrackingAndKeepsTheFuture();
    void historyEntriesThatLeadNowhereAreUsedUp();
    void linksAreClampedIntoTheDocument_data();
    void linksAreClampedIntoTheDocument();

    void fitModesFitEveryPageOnItsOwn();
    void zoomLeavesTheFitModeFromTheFittedScale_data();
    void zoomLeavesTheFitModeFromTheFittedScale();
    void scaleFactorStaysWithinTheBounds();
    void rotation();
    void invertingTwiceRestoresFlagsAndBackground();
    void trimmedPagesAreFittedByTheirContent();
    void resizingRefitsThePages_data();
    void resizingRefitsThePages();

    void keys_data();
    void keys();
    void escapeAndF12Close_data();
    void escapeAndF12Close();
    void historyKeys();
    void wheel_data();
    void wheel();
    void nothingIsPrefetchedWithoutTheSetting();

    void startPresentationShowsTheCurrentPage();
    void presentationClosesWithTheDocument_data();
    void presentationClosesWithTheDocument();
    void viewsAreNotSynchronizedByDefault();

private:
    PresentationView& view() { return *m_view; }

    // Created again for each test, so changes a test makes to a page do not reach the next.
    std::unique_ptr<PresentationPages> m_pages;
    std::unique_ptr<PresentationView> m_view;
};

void TestPresentationView::init()
{
    m_pages = std::make_unique<PresentationPages>(pageCount, QList<int> {widePage});
    m_view = std::make_unique<PresentationView>(m_pages->modelPages());
    m_view->show();
    // Waiting for exposure gives the viewport its full-screen size before any fitting is checked.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestPresentationView::cleanup()
{
    // The view goes first, as it was built over these pages.
    m_view.reset();
    m_pages.reset();
}

void TestPresentationView::startsOnTheFirstPageFittedToTheScreen()
{
    QVERIFY(view().isFullScreen());
    QVERIFY(view().windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(view().currentPage(), 1);
    QCOMPARE(view().scaleMode(), FitToPageSizeMode);
    // Fitting to the page leaves the scale factor at 1; each page's own fitted scale lives in its
    // render parameters.
    QCOMPARE(view().scaleFactor(), 1.0);
    QCOMPARE(view().rotation(), Rotation0);
    QCOMPARE(view().renderFlags(), RenderFlags());
    verifyShowsOnly(view(), 1);
    QVERIFY(fitsInto(itemOf(view(), 1)->boundingRect(), view().viewport()->size()));
    for (const PageItem* item : pageItems(view())) {
        QCOMPARE(item->displayMode(), PageItem::PresentationDisplay);
        // Each item shows the very model page at its own index.
        QCOMPARE(item->page(), m_pages->modelPages().at(item->index()));
    }
}

void TestPresentationView::pageCommands_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("expected");

    QTest::newRow("next") << 3 << "next" << 4;
    QTest::newRow("next on the last page") << 10 << "next" << 10;
    QTest::newRow("previous") << 3 << "previous" << 2;
    QTest::newRow("previous on the first page") << 1 << "previous" << 1;
    QTest::newRow("first") << 3 << "first" << 1;
    QTest::newRow("first on the first page") << 1 << "first" << 1;
    QTest::newRow("last") << 3 << "last" << 10;
    QTest::newRow("last on the last page") << 10 << "last" << 10;
    QTest::newRow("jump") << 3 << "7" << 7;
    QTest::newRow("jump to the last page") << 3 << "10" << 10;
    QTest::newRow("jump to the current page") << 3 << "3" << 3;
    // Jumps to pages outside 1 to 10 are ignored, not clamped, and emit nothing.
    QTest::newRow("jump to page 0") << 3 << "0" << 3;
    QTest::newRow("jump beyond the end") << 3 << "11" << 3;
    QTest::newRow("jump to a negative page") << 3 << "-1" << 3;
}

void TestPresentationView::pageCommands()
{
    QFETCH(int, start);
    QFETCH(QString, command);
    QFETCH(int, expected);

    // The untracked jump leaves the start page itself out of history, so jumpBackward below
    // returns exactly to it.
    view().jumpToPage(start, false);
    QCOMPARE(view().currentPage(), start);
    QSignalSpy changed(&view(), &PresentationView::currentPageChanged);

    if (command == QLatin1String("next")) {
        view().nextPage();
    } else if (command == QLatin1String("previous")) {
        view().previousPage();
    } else if (command == QLatin1String("first")) {
        view().firstPage();
    } else if (command == QLatin1String("last")) {
        view().lastPage();
    } else {
        view().jumpToPage(command.toInt());
    }

    QCOMPARE(view().currentPage(), expected);
    verifyShowsOnly(view(), expected);
    if (expected == start) {
        QCOMPARE(changed.count(), 0);
        return;
    }
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), expected);
    // The second argument is true: the change came from a tracked move.
    QCOMPARE(changed.at(0).at(1).toBool(), true);
    // The tracked change remembered where it came from.
    view().jumpBackward();
    QCOMPARE(view().currentPage(), start);
}

// With one page every page command has nowhere to go, so none changes the page or emits.
void TestPresentationView::onePageDocumentIgnoresPageCommands()
{
    const PresentationPages pages(1);
    PresentationView single(pages.modelPages());
    QSignalSpy changed(&single, &PresentationView::currentPageChanged);

    single.nextPage();
    single.previousPage();
    single.firstPage();
    single.lastPage();

    QCOMPARE(single.currentPage(), 1);
    QCOMPARE(changed.count(), 0);
}

void TestPresentationView::historyMovesWithoutTrackingAndKeepsTheFuture()
{
    // Starting untracked at page 2, so the spy sees only the moves below.
    view().jumpToPage(2, false);
    QSignalSpy changed(&view(), &PresentationView::currentPageChanged);

    view().jumpToPage(5);
    view().jumpBackward();
    QCOMPARE(view().currentPage(), 2);
    view().jumpForward();
    QCOMPARE(view().currentPage(), 5);

    // The tracked jump is reported as tracked; moving through history is not.
    const QList<QList<QVariant>> expected {{5, true}, {2, false}, {5, false}};
    QCOMPARE(QList<QList<QVariant>>(changed), expected);

    // A tracked move after going back leaves the way forward open.
    view().jumpBackward();
    view().nextPage();
    QCOMPARE(view().currentPage(), 3);
    view().jumpForward();
    QCOMPARE(view().currentPage(), 5);
    view().jumpBackward();
    QCOMPARE(view().currentPage(), 3);
    view().jumpBackward();
    QCOMPARE(view().currentPage(), 2);
}

void TestPresentationView::historyEntriesThatLeadNowhereAreUsedUp()
{
    view().jumpToPage(4);
    view().jumpToPage(6);
    // History now holds pages 1 and 4 behind the current page 4.
    view().jumpToPage(4, false);
    QSignalSpy changed(&view(), &PresentationView::currentPageChanged);

    // The last entry is the page shown: it is taken without effect, and the next one counts.
    view().jumpBackward();
    QCOMPARE(view().currentPage(), 4);
    QCOMPARE(changed.count(), 0);
    view().jumpBackward();
    QCOMPARE(view().currentPage(), 1);
    QCOMPARE(changed.count(), 1);

    // Two steps forward are taken up: the first returns to page 4 and emits, the second names page
    // 4 again and changes nothing.
    view().jumpForward();
    QCOMPARE(view().currentPage(), 4);
    view().jumpForward();
    QCOMPARE(view().currentPage(), 4);
    QCOMPARE(changed.count(), 2);
    // Nothing is left ahead.
    view().jumpForward();
    QCOMPARE(view().currentPage(), 4);
    QCOMPARE(changed.count(), 2);
}

// Link targets are clamped into 1 to 10, unlike page jumps, and asking for a new tab changes
// nothing here.
void TestPresentationView::linksAreClampedIntoTheDocument_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("newTab");
    QTest::addColumn<int>("expected");

    QTest::newRow("page 7") << 7 << false << 7;
    QTest::newRow("page 7 in a new tab") << 7 << true << 7;
    QTest::newRow("page 0") << 0 << false << 1;
    QTest::newRow("a negative page") << -3 << false << 1;
    QTest::newRow("beyond the end") << 11 << false << 10;
    QTest::newRow("far beyond the end") << 99 << true << 10;
}

void TestPresentationView::linksAreClampedIntoTheDocument()
{
    QFETCH(int, target);
    QFETCH(bool, newTab);
    QFETCH(int, expected);

    view().jumpToPage(5, false);
    QSignalSpy changed(&view(), &PresentationView::currentPageChanged);

    // Emitted straight from the page item, as if a link at the middle of the page were clicked.
    emit itemOf(view(), 5)->linkClicked(newTab, target, 0.5, 0.5);

    QCOMPARE(view().currentPage(), expected);
    const QList<QList<QVariant>> signalsExpected {{expected, true}};
    // Exactly one tracked change, so the link's jump enters history and jumpBackward returns to 5.
    QCOMPARE(QList<QList<QVariant>>(changed), signalsExpected);
    view().jumpBackward();
    QCOMPARE(view().currentPage(), 5);
}

void TestPresentationView::fitModesFitEveryPageOnItsOwn()
{
    const QSize viewport = view().viewport()->size();
    QVERIFY(!viewport.isEmpty());
    for (const PageItem* item : pageItems(view())) {
        QVERIFY2(fitsInto(item->boundingRect(), viewport),
                 qPrintable(QString::number(item->index())));
    }
    // The portrait first page and the wide page are fitted to different scales.
    QVERIFY(!qFuzzyCompare(scaleOf(view(), 1), scaleOf(view(), widePage)));

    QSignalSpy modes(&view(), &PresentationView::scaleModeChanged);
    QTest::keyClick(&view(), Qt::Key_9, Qt::ControlModifier);
    QCOMPARE(view().scaleMode(), FitToPageWidthMode);
    for (const PageItem* item : pageItems(view())) {
        QVERIFY(qAbs(item->boundingRect().width() - viewport.width()) <= 1.0);
    }
    QTest::keyClick(&view(), Qt::Key_8, Qt::ControlModifier);
    QCOMPARE(view().scaleMode(), FitToPageSizeMode);
    // Choosing the mode already set emits nothing, so only two mode changes are counted.
    QTest::keyClick(&view(), Qt::Key_8, Qt::ControlModifier);

    QCOMPARE(modes.count(), 2);
    QCOMPARE(modes.at(0).at(0).value<ScaleMode>(), FitToPageWidthMode);
    QCOMPARE(modes.at(1).at(0).value<ScaleMode>(), FitToPageSizeMode);
    // The fit modes leave the scale factor itself alone.
    QCOMPARE(view().scaleFactor(), 1.0);
    verifyShowsOnly(view(), 1);
}

void TestPresentationView::zoomLeavesTheFitModeFromTheFittedScale_data()
{
    QTest::addColumn<bool>("in");
    QTest::addColumn<qreal>("factor");

    QTest::newRow("zoom in") << true << 1.1;
    // Zooming out divides by the same 1.1 that zooming in multiplies with.
    QTest::newRow("zoom out") << false << 1.0 / 1.1;
}

void TestPresentationView::zoomLeavesTheFitModeFromTheFittedScale()
{
    QFETCH(bool, in);
    QFETCH(qreal, factor);

    view().jumpToPage(widePage);
    // Zoom starts from the scale the current page was fitted to, not from the view's factor of 1;
    // a fitted 0.8 zooms in to 0.88.
    const qreal fitted = scaleOf(view(), widePage);
    QSignalSpy factors(&view(), &PresentationView::scaleFactorChanged);
    QSignalSpy modes(&view(), &PresentationView::scaleModeChanged);

    if (in) {
        view().zoomIn();
    } else {
        view().zoomOut();
    }

    QVERIFY(qFuzzyCompare(view().scaleFactor(), fitted * factor));
    // Zooming always leaves the fit mode, so one mode change and one factor change are emitted.
    QCOMPARE(view().scaleMode(), ScaleFactorMode);
    QCOMPARE(factors.count(), 1);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).value<ScaleMode>(), ScaleFactorMode);
    // Every page now has the one scale factor.
    for (const PageItem* item : pageItems(view())) {
        QVERIFY(qFuzzyCompare(item->renderParameters().scaleFactor(), view().scaleFactor()));
    }
    verifyShowsOnly(view(), widePage);
}

void TestPresentationView::scaleFactorStaysWithinTheBounds()
{
    QSignalSpy factors(&view(), &PresentationView::scaleFactorChanged);
    QSignalSpy modes(&view(), &PresentationView::scaleModeChanged);

    // The factor is 1 already: only the mode changes.
    view().originalSize();
    QCOMPARE(factors.count(), 0);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(scaleOf(view(), 1), 1.0);

    // Factors outside 0.1 to 50, and NaN, are rejected rather than clamped: the factor stays 1 and
    // nothing is emitted.
    view().setScaleFactor(0.05);
    view().setScaleFactor(50.5);
    view().setScaleFactor(qQNaN());
    QCOMPARE(factors.count(), 0);
    QCOMPARE(view().scaleFactor(), 1.0);

    view().setScaleFactor(2.0);
    QCOMPARE(factors.count(), 1);
    QCOMPARE(scaleOf(view(), 1), 2.0);
    verifyShowsOnly(view(), 1);

    view().setScaleFactor(48.0);
    // 48 × 1.1 = 52.8 is clamped to 50; the next zoom in, at the bound, emits nothing, so the
    // count stays 3 after 2.0, 48.0 and this step.
    view().zoomIn();
    QCOMPARE(view().scaleFactor(), 50.0);
    view().zoomIn();
    QCOMPARE(factors.count(), 3);

    view().setScaleFactor(0.105);
    // 0.105 / 1.1 is about 0.0955 and is clamped to 0.1; the count reaches 5 and the next zoom out
    // at the bound adds nothing.
    view().zoomOut();
    QCOMPARE(view().scaleFactor(), 0.1);
    view().zoomOut();
    QCOMPARE(factors.count(), 5);
    // The mode stayed the scale-factor mode since originalSize, so no further mode change came.
    QCOMPARE(modes.count(), 1);
}

void TestPresentationView::rotation()
{
    QSignalSpy rotations(&view(), &PresentationView::rotationChanged);

    // Turning left from upright gives Rotation270, and every page takes the rotation.
    view().rotateLeft();
    QCOMPARE(view().rotation(), Rotation270);
    for (const PageItem* item : pageItems(view())) {
        QCOMPARE(item->renderParameters().rotation(), Rotation270);
    }
    // Turned on its side, the portrait page is fitted as a landscape one.
    const QRectF rect = itemOf(view(), 1)->boundingRect();
    QVERIFY(rect.width() > rect.height());
    QVERIFY(fitsInto(rect, view().viewport()->size()));
    verifyShowsOnly(view(), 1);

    // Right twice from 270 passes through upright to 90, then setting 90 again emits nothing, so
    // four changes in all: left, right, right and 180.
    view().rotateRight();
    view().rotateRight();
    QCOMPARE(view().rotation(), Rotation90);
    view().setRotation(Rotation90);
    view().setRotation(Rotation180);

    QCOMPARE(rotations.count(), 4);
    QCOMPARE(rotations.last().at(0).value<Rotation>(), Rotation180);
}

void TestPresentationView::invertingTwiceRestoresFlagsAndBackground()
{
    QSignalSpy flags(&view(), &PresentationView::renderFlagsChanged);
    // No background colour is set: the paper colour, white, is used.
    QCOMPARE(view().scene()->backgroundBrush().color(), QColor(Qt::white));
    QCOMPARE(view().scene()->backgroundBrush().style(), Qt::SolidPattern);

    QTest::keyClick(&view(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(view().renderFlags(), RenderFlags(InvertColors));
    QCOMPARE(itemOf(view(), 1)->renderParameters().flags(), RenderFlags(InvertColors));
    // The background follows inverted colours, from white to black and back.
    QCOMPARE(view().scene()->backgroundBrush().color(), QColor(Qt::black));

    QTest::keyClick(&view(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(view().renderFlags(), RenderFlags());
    QCOMPARE(itemOf(view(), 1)->renderParameters().flags(), RenderFlags());
    QCOMPARE(view().scene()->backgroundBrush().color(), QColor(Qt::white));
    QCOMPARE(flags.count(), 2);

    // Setting the flags already in force emits nothing.
    view().setRenderFlags(RenderFlags());
    QCOMPARE(flags.count(), 2);
}

void TestPresentationView::trimmedPagesAreFittedByTheirContent()
{
    // The content is the middle half of page 1 in each direction; Ctrl+Shift+U turns trimming on.
    m_pages->page(1).setContentRect(QRectF(0.25, 0.25, 0.5, 0.5));
    QTest::keyClick(&view(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view().renderFlags(), RenderFlags(TrimMargins));

    const PageItem* item = itemOf(view(), 1);
    // The crop rectangle is known only once the page has rendered, hence the waiting checks.
    QTRY_VERIFY(!item->cropRect().isNull());
    const QSize viewport = view().viewport()->size();
    QTRY_VERIFY(fitsInto(item->boundingRect(), viewport));
    // The whole page is about twice as large as what is shown of it.
    QVERIFY(item->uncroppedBoundingRect().height() > 1.5 * viewport.height());
    // The scene rectangle follows the cropped page, not the whole one.
    QCOMPARE(view().scene()->sceneRect(), item->boundingRect());
}

void TestPresentationView::resizingRefitsThePages_data()
{
    QTest::addColumn<int>("scaleMode");
    QTest::addColumn<int>("page");

    for (const int page : {1, widePage}) {
        const QString shape = page == widePage ? QStringLiteral("wide") : QStringLiteral("tall");
        QTest::addRow("fit to page size, %s page", qPrintable(shape))
            << int(FitToPageSizeMode) << page;
        QTest::addRow("fit to page width, %s page", qPrintable(shape))
            << int(FitToPageWidthMode) << page;
        QTest::addRow("scale factor, %s page", qPrintable(shape)) << int(ScaleFactorMode) << page;
    }
}

// A presentation left full screen, or a screen that changes size, fits its pages anew; a page
// shown at a scale factor keeps its size.
void TestPresentationView::resizingRefitsThePages()
{
    QFETCH(int, scaleMode);
    QFETCH(int, page);

    view().jumpToPage(page);
    if (scaleMode == FitToPageWidthMode) {
        QTest::keyClick(&view(), Qt::Key_9, Qt::ControlModifier);
    } else if (scaleMode == ScaleFactorMode) {
        // originalSize puts the view in the scale-factor mode at factor 1.
        view().originalSize();
    }
    QCOMPARE(int(view().scaleMode()), scaleMode);
    const QSize before = view().viewport()->size();
    const QRectF shownBefore = itemOf(view(), page)->boundingRect();

    // Narrower and lower than the screen, and of another aspect, so that both fits change.
    const QSize target(before.width() / 2, before.height() * 3 / 4);
    // The window has to leave full screen before it can take another size.
    view().showNormal();
    view().resize(target);
    // Resizing goes through the window system, so the size is awaited.
    QTRY_COMPARE(view().size(), target);
    const QSize after = view().viewport()->size();
    QVERIFY(after.width() < before.width() && after.height() < before.height());

    QCOMPARE(int(view().scaleMode()), scaleMode);
    QCOMPARE(view().currentPage(), page);
    verifyShowsOnly(view(), page);
    for (const PageItem* item : pageItems(view())) {
        const QRectF rect = item->boundingRect();
        const QString label = QStringLiteral("page %1: %2 × %3 in %4 × %5")
                                  .arg(item->index() + 1)
                                  .arg(rect.width())
                                  .arg(rect.height())
                                  .arg(after.width())
                                  .arg(after.height());
        switch (scaleMode) {
        case FitToPageSizeMode:
            QVERIFY2(fitsInto(rect, after), qPrintable(label));
            break;
        case FitToPageWidthMode:
            QVERIFY2(qAbs(rect.width() - after.width()) <= 1.0, qPrintable(label));
            break;
        default:
            // At a scale factor the pages keep factor 1 and are not refitted.
            QCOMPARE(item->renderParameters().scaleFactor(), 1.0);
            break;
        }
    }
    if (scaleMode == ScaleFactorMode) {
        QCOMPARE(itemOf(view(), page)->boundingRect(), shownBefore);
    }
}

void TestPresentationView::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("scaleMode");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("flags");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // From page 5, fitted to the page size, upright, without flags.
    QTest::newRow("space") << int(Qt::Key_Space) << none << true << 6 << 2 << 0 << 0;
    QTest::newRow("right") << int(Qt::Key_Right) << none << true << 6 << 2 << 0 << 0;
    QTest::newRow("down") << int(Qt::Key_Down) << none << true << 6 << 2 << 0 << 0;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << none << true << 6 << 2 << 0 << 0;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << true << 4 << 2 << 0 << 0;
    QTest::newRow("left") << int(Qt::Key_Left) << none << true << 4 << 2 << 0 << 0;
    QTest::newRow("up") << int(Qt::Key_Up) << none << true << 4 << 2 << 0 << 0;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << none << true << 4 << 2 << 0 << 0;
    QTest::newRow("home") << int(Qt::Key_Home) << none << true << 1 << 2 << 0 << 0;
    QTest::newRow("end") << int(Qt::Key_End) << none << true << 10 << 2 << 0 << 0;
    QTest::newRow("ctrl+0") << int(Qt::Key_0) << ctrl << true << 5 << 0 << 0 << 0;
    QTest::newRow("ctrl+9") << int(Qt::Key_9) << ctrl << true << 5 << 1 << 0 << 0;
    QTest::newRow("ctrl+8") << int(Qt::Key_8) << ctrl << true << 5 << 2 << 0 << 0;
    QTest::newRow("ctrl+up") << int(Qt::Key_Up) << ctrl << true << 5 << 0 << 0 << 0;
    QTest::newRow("ctrl+down") << int(Qt::Key_Down) << ctrl << true << 5 << 0 << 0 << 0;
    QTest::newRow("ctrl+left") << int(Qt::Key_Left) << ctrl << true << 5 << 2 << 3 << 0;
    QTest::newRow("ctrl+right") << int(Qt::Key_Right) << ctrl << true << 5 << 2 << 1 << 0;
    QTest::newRow("ctrl+i") << int(Qt::Key_I) << ctrl << true << 5 << 2 << 0 << int(InvertColors);
    QTest::newRow("ctrl+u") << int(Qt::Key_U) << ctrl << true << 5 << 2 << 0
                            << int(ConvertToGrayscale);
    QTest::newRow("ctrl+shift+u") << int(Qt::Key_U) << ctrlShift << true << 5 << 2 << 0
                                  << int(TrimMargins);
    // Keys with other modifiers are not bound and leave everything as it was.
    QTest::newRow("shift+space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << false << 5 << 2 << 0 << 0;
    QTest::newRow("keypad down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                 << false << 5 << 2 << 0 << 0;
    QTest::newRow("ctrl+shift+i") << int(Qt::Key_I) << ctrlShift << false << 5 << 2 << 0 << 0;
    QTest::newRow("alt+left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier)
                              << false << 5 << 2 << 0 << 0;
}

void TestPresentationView::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, bound);
    QFETCH(int, page);
    QFETCH(int, scaleMode);
    QFETCH(int, rotation);
    QFETCH(int, flags);

    view().jumpToPage(5);

    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    // Cleared, so acceptance below comes from the view; unbound keys are checked only by their
    // lack of effect.
    event.setAccepted(false);
    QApplication::sendEvent(&view(), &event);

    if (bound) {
        QVERIFY(event.isAccepted());
    }
    QCOMPARE(view().currentPage(), page);
    QCOMPARE(int(view().scaleMode()), scaleMode);
    QCOMPARE(int(view().rotation()), rotation);
    QCOMPARE(int(view().renderFlags()), flags);
    // No key in the table closes the view.
    QVERIFY(view().isVisible());
}

void TestPresentationView::escapeAndF12Close_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("escape") << int(Qt::Key_Escape);
    QTest::newRow("f12") << int(Qt::Key_F12);
}

void TestPresentationView::escapeAndF12Close()
{
    QFETCH(int, key);

    QTest::keyClick(&view(), Qt::Key(key));

    // Escape and F12 both close the presentation, leaving it hidden.
    QVERIFY(!view().isVisible());
}

void TestPresentationView::historyKeys()
{
    view().jumpToPage(7);
    // Jumping to 7 recorded page 1: Ctrl+Return goes back to it and Ctrl+Shift+Return forward
    // again.
    QTest::keyClick(&view(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(view().currentPage(), 1);
    QTest::keyClick(&view(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view().currentPage(), 7);
    // Enter is not bound.
    QTest::keyClick(&view(), Qt::Key_Enter, Qt::ControlModifier);
    QCOMPARE(view().currentPage(), 7);
}

void TestPresentationView::wheel_data()
{
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("scaleMode");
    QTest::addColumn<int>("rotation");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Down and right go to the next page, up and left to the previous one.
    QTest::newRow("down") << QPoint(0, -120) << none << 5 << true << 6 << 2 << 0;
    QTest::newRow("up") << QPoint(0, 120) << none << 5 << true << 4 << 2 << 0;
    QTest::newRow("right") << QPoint(120, 0) << none << 5 << true << 6 << 2 << 0;
    QTest::newRow("left") << QPoint(-120, 0) << none << 5 << true << 4 << 2 << 0;
    // At either end the wheel has nowhere to go, is left unaccepted and the page stays.
    QTest::newRow("up on the first page") << QPoint(0, 120) << none << 1 << false << 1 << 2 << 0;
    QTest::newRow("down on the last page")
        << QPoint(0, -120) << none << 10 << false << 10 << 2 << 0;
    // Ctrl with the wheel zooms, so the mode becomes the scale-factor mode, numbered 0.
    QTest::newRow("ctrl up") << QPoint(0, 120) << ctrl << 5 << true << 5 << 0 << 0;
    QTest::newRow("ctrl down") << QPoint(0, -120) << ctrl << 5 << true << 5 << 0 << 0;
    // Shift turns the pages: up to the left, giving rotation 3, down to the right, giving 1; a
    // zero delta counts as down.
    QTest::newRow("shift up") << QPoint(0, 120) << shift << 5 << true << 5 << 2 << 3;
    QTest::newRow("shift down") << QPoint(0, -120) << shift << 5 << true << 5 << 2 << 1;
    QTest::newRow("shift without a delta") << QPoint() << shift << 5 << true << 5 << 2 << 1;
    QTest::newRow("alt down") << QPoint(0, -120) << Qt::KeyboardModifiers(Qt::AltModifier) << 5
                              << false << 5 << 2 << 0;
}

void TestPresentationView::wheel()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, start);
    QFETCH(bool, handled);
    QFETCH(int, page);
    QFETCH(int, scaleMode);
    QFETCH(int, rotation);

    view().jumpToPage(start);
    // The zoom rows are checked against the start page's fitted scale.
    const qreal fitted = scaleOf(view(), start);

    bool accepted = false;
    sendWheel(view(), angleDelta, modifiers, &accepted);

    if (handled) {
        QVERIFY(accepted);
    }
    QCOMPARE(view().currentPage(), page);
    QCOMPARE(int(view().scaleMode()), scaleMode);
    QCOMPARE(int(view().rotation()), rotation);
    if (scaleMode == ScaleFactorMode) {
        // One notch zooms by 1.1 upward and by 1 / 1.1 downward.
        const qreal factor = angleDelta.y() > 0 ? 1.1 : 1.0 / 1.1;
        QVERIFY(qFuzzyCompare(view().scaleFactor(), fitted * factor));
    }
}

void TestPresentationView::nothingIsPrefetchedWithoutTheSetting()
{
    view().jumpToPage(5);
    // The current page renders once shown; the wait ends at its first render call.
    QTRY_VERIFY(m_pages->page(5).renderCallCount() > 0);
    // Well beyond the prefetch delay.
    QTest::qWait(500);
    QCOMPARE(m_pages->page(4).renderCallCount(), 0);
    QCOMPARE(m_pages->page(6).renderCallCount(), 0);
}

void TestPresentationView::startPresentationShowsTheCurrentPage()
{
    // The test's own view is dropped, so the presentation found later is the one the document view
    // starts.
    m_view.reset();
    QTemporaryDir folder;
    const QString path = savePresentationPdf(folder.path(), QStringLiteral("six.pdf"), 6);
    QVERIFY(!path.isEmpty());
    DocumentView documentView;
    documentView.resize(600, 400);
    documentView.show();
    QVERIFY(documentView.open(path));
    documentView.jumpToPage(4);
    // Page 4 and a quarter turn right are set, so the presentation can be checked to take both
    // over.
    documentView.rotateRight();

    documentView.startPresentation();

    const QPointer<PresentationView> presentation = findPresentation();
    QVERIFY(presentation);
    QVERIFY(QTest::qWaitForWindowExposed(presentation.data()));
    QVERIFY(presentation->isFullScreen());
    // The presentation deletes itself on close, has no parent window and covers the first screen
    // whatever the document view's size.
    QVERIFY(presentation->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(presentation->parent() == nullptr);
    QCOMPARE(presentation->geometry(), QGuiApplication::screens().constFirst()->geometry());
    QCOMPARE(presentation->numberOfPages(), 6);
    QCOMPARE(presentation->currentPage(), 4);
    QCOMPARE(presentation->rotation(), Rotation90);
    QCOMPARE(presentation->renderFlags(), documentView.renderFlags());
    verifyShowsOnly(*presentation, 4);
    // The jump to the view's page was not tracked.
    presentation->jumpBackward();
    QCOMPARE(presentation->currentPage(), 4);

    QTest::keyClick(presentation.data(), Qt::Key_Escape);
    // Escape closes it and, as it deletes itself on close, the guarded pointer clears.
    QTRY_VERIFY(presentation.isNull());
    // Leaving the presentation does not move the document view.
    QCOMPARE(documentView.currentPage(), 4);
}

void TestPresentationView::presentationClosesWithTheDocument_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("action");

    QTest::newRow("view destroyed") << true << "destroy";
    QTest::newRow("other document opened") << true << "open";
    QTest::newRow("document reloaded") << true << "refresh";
    QTest::newRow("closed, then view destroyed") << true << "close and destroy";
    QTest::newRow("no document, view destroyed") << false << "destroy";
    QTest::newRow("no document, document opened") << false << "open";
}

void TestPresentationView::presentationClosesWithTheDocument()
{
    QFETCH(bool, opened);
    QFETCH(QString, action);

    m_view.reset();
    QTemporaryDir folder;
    const QString first = savePresentationPdf(folder.path(), QStringLiteral("first.pdf"), 3);
    const QString second = savePresentationPdf(folder.path(), QStringLiteral("second.pdf"), 2);
    auto documentView = std::make_unique<DocumentView>();
    documentView->resize(600, 400);
    documentView->show();
    if (opened) {
        QVERIFY(documentView->open(first));
    }
    // Started even without a document, to check that case closes cleanly too.
    documentView->startPresentation();
    const QPointer<PresentationView> presentation = findPresentation();
    QVERIFY(presentation);
    QVERIFY(QTest::qWaitForWindowExposed(presentation.data()));

    if (action == QLatin1String("destroy")) {
        documentView.reset();
    } else if (action == QLatin1String("open")) {
        QVERIFY(documentView->open(second));
    } else if (action == QLatin1String("refresh")) {
        QVERIFY(documentView->refresh());
    } else {
        // Closed by Escape first: its deletion has not yet happened when the key returns, so
        // destroying the view must cope with a presentation still there.
        QTest::keyClick(presentation.data(), Qt::Key_Escape);
        QVERIFY(presentation);
        documentView.reset();
    }

    // Its renders read the document's pages: it is gone before they are.
    if (opened) {
        // With a document open the presentation is gone as soon as the action returns; without one
        // it may go later, hence the waiting check below.
        QVERIFY(presentation.isNull());
    }
    QTRY_VERIFY(presentation.isNull());
    // No presentation window is left behind.
    QVERIFY(findPresentation() == nullptr);
}

void TestPresentationView::viewsAreNotSynchronizedByDefault()
{
    m_view.reset();
    QTemporaryDir folder;
    const QString path = savePresentationPdf(folder.path(), QStringLiteral("six.pdf"), 6);
    QVERIFY(!path.isEmpty());
    DocumentView documentView;
    documentView.resize(600, 400);
    documentView.show();
    QVERIFY(documentView.open(path));
    documentView.startPresentation();
    const QPointer<PresentationView> presentation = findPresentation();
    QVERIFY(presentation);

    // Page moves in either view do not reach the other.
    documentView.jumpToPage(3);
    QCOMPARE(presentation->currentPage(), 1);
    presentation->lastPage();
    QCOMPARE(documentView.currentPage(), 3);

    // Closing deletes the presentation, which the guarded pointer shows.
    presentation->close();
    QTRY_VERIFY(presentation.isNull());
}

ZELMORA_TEST_MAIN(TestPresentationView)

#include "tst_presentationview.moc"
