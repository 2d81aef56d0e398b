#include "common/workpool.h"
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QScopeGuard>
#include <QSignalSpy>
#include <QThreadPool>

using namespace zelmora;
using zelmora::Test::FakePage;
using ElementCall = zelmora::Test::FakePage::ElementCall;

namespace {

const QSizeF square(300.0, 300.0);

// A link to page 2 over the page's top-left quarter.
Model::Link internalLink()
{
    Model::Link link;
    link.boundary.addRect(QRectF(0.0, 0.0, 0.5, 0.5));
    link.page = 2;
    return link;
}

QStringList elementCalls()
{
    return {QStringLiteral("links"), QStringLiteral("annotations"), QStringLiteral("formFields")};
}

// The page's calls for links, annotations and form fields, in order.
QStringList elementCallsOf(const FakePage& page)
{
    QStringList calls = page.callOrder();
    calls.removeAll(QStringLiteral("render"));
    return calls;
}

} // namespace

// The job that loads a page item's links, annotations and form fields. The pool has one worker,
// so that the order in which it takes queued work shows.
class TestPageItemElements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void jobWaitsBehindRenders();
    void jobRunsOncePerItem();
    void displayModesLoadWhatTheyShow_data();
    void displayModesLoadWhatTheyShow();
    void elementsUnusedUntilJobFinished();
    void itemDestroyedWhileJobRuns();

private:
    int m_maxThreadCount = 0;
};

void TestPageItemElements::initTestCase()
{
    m_maxThreadCount = workPool()->maxThreadCount();
    workPool()->setMaxThreadCount(1);
}

void TestPageItemElements::cleanupTestCase()
{
    workPool()->setMaxThreadCount(m_maxThreadCount);
}

void TestPageItemElements::jobWaitsBehindRenders()
{
    // A thumbnail starts no element job, so its held render alone keeps the worker busy.
    FakePage busy(square);
    busy.hold();
    PageItem thumbnail(&busy, 0, PageItem::ThumbnailDisplay);
    QCOMPARE(thumbnail.startRender(), 1);
    QVERIFY(busy.waitForRenderCalls(1));

    // The item queues its element job before its render.
    FakePage page(square);
    PageItem item(&page, 0);
    QCOMPARE(item.startRender(), 1);
    busy.release();
    Test::settleRenders();

    QCOMPARE(page.callOrder(), QStringList {QStringLiteral("render")} + elementCalls());
    QCOMPARE(busy.callOrder(), QStringList {QStringLiteral("render")});
}

void TestPageItemElements::jobRunsOncePerItem()
{
    FakePage page(square);
    PageItem first(&page, 0);
    first.startRender(true);
    first.startRender();
    Test::paintRendered(&first);
    RenderParameters zoomed = defaultRenderParameters();
    zoomed.setScaleFactor(2.0);
    first.setRenderParameters(zoomed);
    Test::paintRendered(&first);
    first.startLoadInteractiveElements();
    Test::settleRenders();
    QCOMPARE(page.elementCallCount(ElementCall::Links), 1);
    QCOMPARE(page.elementCallCount(ElementCall::Annotations), 1);
    QCOMPARE(page.elementCallCount(ElementCall::FormFields), 1);

    // Each item loads its own.
    PageItem second(&page, 0);
    Test::paintRendered(&second);
    QCOMPARE(page.elementCallCount(ElementCall::Links), 2);
}

void TestPageItemElements::displayModesLoadWhatTheyShow_data()
{
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("normal") << int(PageItem::NormalDisplay) << elementCalls();
    QTest::newRow("presentation: links only")
        << int(PageItem::PresentationDisplay) << QStringList {QStringLiteral("links")};
    QTest::newRow("thumbnail: nothing") << int(PageItem::ThumbnailDisplay) << QStringList();
}

void TestPageItemElements::displayModesLoadWhatTheyShow()
{
    QFETCH(int, displayMode);
    QFETCH(QStringList, calls);

    FakePage page(square);
    PageItem item(&page, 0, PageItem::DisplayMode(displayMode));
    item.startRender(true);
    item.startLoadInteractiveElements();
    Test::paintRendered(&item);
    QCOMPARE(elementCallsOf(page), calls);
}

void TestPageItemElements::elementsUnusedUntilJobFinished()
{
    FakePage page(square);
    page.setLinks({internalLink()});
    // The links are in the item's list once the job asks for the form fields.
    page.holdElementCall(ElementCall::FormFields);
    Test::InteractionScene scene;
    // The scene's item waits for its job when it goes, so a failed check must release it first.
    const auto releaseAtEnd = qScopeGuard([&page]() { page.releaseElementCall(); });
    auto* item = new PageItem(&page, 0);
    QVERIFY(scene.add(item));
    QSignalSpy clicked(item, qOverload<bool, int, qreal, qreal>(&PageItem::linkClicked));

    item->startLoadInteractiveElements();
    QVERIFY(page.waitForElementCall(ElementCall::FormFields));
    const QPointF onLink(50.0, 50.0);
    scene.hover(onLink);
    QVERIFY(!item->hasCursor());
    QVERIFY(!scene.press(onLink, Qt::LeftButton));
    scene.release(onLink, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);

    page.releaseElementCall();
    QVERIFY(Test::waitForElements(item));
    scene.hover(onLink);
    QCOMPARE(item->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(scene.press(onLink, Qt::LeftButton));
    QCOMPARE(clicked.count(), 1);
}

void TestPageItemElements::itemDestroyedWhileJobRuns()
{
    FakePage page(square);
    page.setLinks({internalLink()});
    page.setAnnotations({{QRectF(0.5, 0.5, 0.1, 0.1), QStringLiteral("note"), QSize()}});
    page.setFormFields({{QRectF(0.1, 0.6, 0.3, 0.1), QStringLiteral("name"), QSize(), true}});
    page.holdElementCall(ElementCall::Links);
    auto item = std::make_unique<PageItem>(&page, 0);
    item->startLoadInteractiveElements();
    QVERIFY(page.waitForElementCall(ElementCall::Links));

    // The destruction does not wait for the job, which goes on to its end, and frees what it
    // made on its own thread.
    item.reset();
    QCOMPARE(page.callOrder(), QStringList {QStringLiteral("links")});
    page.releaseElementCall();
    QVERIFY(workPool()->waitForDone());
    QCOMPARE(page.callOrder(), elementCalls());
    QCoreApplication::sendPostedEvents();
}

ZELMORA_TEST_MAIN(TestPageItemElements)
#include "tst_pageitemelements.moc"
