#include "tests/support/fakepage.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/recordingparent.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/model/pdf/pdfpage.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/rendertask.h"

#include <memory>

#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// 40^3 whole-page fills keep Poppler drawing for many minutes at 72 dpi, one cheap operator after
// another: a render of that page that returns has stopped part-way.
constexpr int fillsPerLevel = 40;
constexpr int fillLevels = 3;
// Only against a hang: the first abort check comes after a handful of fills.
constexpr int watchdogMs = 120000;

const QRect wholeLetterPage(0, 0, 612, 792);

} // namespace

// A render stops soon after it is canceled, also in the middle of a page that takes long to
// draw, and what it had drawn goes nowhere.
class TestRenderAbort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void abortCheckDecidesTheImage_data();
    void abortCheckDecidesTheImage();
    void canceledRenderStopsMidPage_data();
    void canceledRenderStopsMidPage();
    void queuedElementJobIsDroppedWithItsItem();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_document;
    // Page 0 draws slowly, page 1 is one black square.
    std::unique_ptr<Model::Page> m_slowPage;
    std::unique_ptr<Model::Page> m_quickPage;
};

void TestRenderAbort::initTestCase()
{
    QVERIFY(m_directory.isValid());
    PdfBuilder builder;
    const int slow = builder.addPage();
    builder.addNestedFills(slow, fillsPerLevel, fillLevels);
    builder.fillRect(builder.addPage(), QRectF(100.0, 100.0, 200.0, 200.0));
    const QString path = builder.saveIn(m_directory.path(), QStringLiteral("slow.pdf"));
    QVERIFY(!path.isEmpty());

    m_document.reset(PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(m_document != nullptr);
    m_slowPage.reset(m_document->page(0));
    m_quickPage.reset(m_document->page(1));
    QVERIFY(m_slowPage != nullptr && m_quickPage != nullptr);
}

void TestRenderAbort::cleanupTestCase()
{
    settleJobs();
    m_slowPage.reset();
    m_quickPage.reset();
    m_document.reset();
}

void TestRenderAbort::abortCheckDecidesTheImage_data()
{
    QTest::addColumn<bool>("slowPage");
    QTest::addColumn<int>("abortAfterCalls");
    QTest::addColumn<bool>("expectImage");

    // -1 never aborts.
    QTest::newRow("a check that never aborts renders in full") << false << -1 << true;
    QTest::newRow("a check that aborts at once") << false << 0 << false;
    QTest::newRow("a check that aborts part-way through a long page") << true << 5 << false;
}

void TestRenderAbort::abortCheckDecidesTheImage()
{
    QFETCH(bool, slowPage);
    QFETCH(int, abortAfterCalls);
    QFETCH(bool, expectImage);

    const Model::Page* const page = slowPage ? m_slowPage.get() : m_quickPage.get();
    int calls = 0;
    const Model::Page::AbortCheck check = [&calls, abortAfterCalls]() {
        return abortAfterCalls >= 0 && calls++ >= abortAfterCalls;
    };

    const QImage image = page->render(72.0, 72.0, Rotation0, wholeLetterPage, check);

    QCOMPARE(!image.isNull(), expectImage);
    // Asked until it said yes: the slow page stopped where the check told it to.
    if (abortAfterCalls >= 0) {
        QVERIFY(calls > abortAfterCalls);
    }
    if (expectImage) {
        QCOMPARE(image, page->render(72.0, 72.0, Rotation0, wholeLetterPage));
    }
}

void TestRenderAbort::canceledRenderStopsMidPage_data()
{
    QTest::addColumn<bool>("prefetch");

    QTest::newRow("on demand, canceled") << false;
    QTest::newRow("prefetching, canceled by force") << true;
}

void TestRenderAbort::canceledRenderStopsMidPage()
{
    QFETCH(bool, prefetch);

    DeliveryLog log;
    RecordingParent parent(m_slowPage.get(), &log, 1);
    const Model::PdfPage::AbortCheckCounts before = Model::PdfPage::abortCheckCounts();
    parent.task().start(renderParameters(), wholeLetterPage, prefetch);
    // Poppler asks only while it draws, so the render is inside the page.
    QVERIFY(QTest::qWaitFor(
        [&before] { return Model::PdfPage::abortCheckCounts().asked > before.asked; }, watchdogMs));
    QVERIFY(parent.task().isRunning());

    parent.task().cancel(prefetch);
    parent.task().wait();
    QVERIFY(Model::PdfPage::abortCheckCounts().stopped > before.stopped);

    deliverPostedEvents();
    const QList<Delivery> deliveries = log.deliveriesTo(1);
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries.front().kind, Delivery::Canceled);
}

// An item that goes while its element job still waits behind renders does not load its elements
// on the GUI thread.
void TestRenderAbort::queuedElementJobIsDroppedWithItsItem()
{
    const SingleThreadPool singleThread;
    FakePage busyPage;
    DeliveryLog log;
    RecordingParent busy(&busyPage, &log, 1);
    const PageReleaser releaser({&busyPage});
    busyPage.hold();
    busy.task().start(renderParameters(), QRect(0, 0, 10, 10), false);
    QVERIFY(busyPage.waitForRenderCalls(1));

    FakePage page;
    auto item = std::make_unique<PageItem>(&page, 0);
    item->startLoadInteractiveElements();
    item.reset();

    QCOMPARE(page.elementCallCount(FakePage::ElementCall::Links), 0);
    busyPage.release();
    busy.task().wait();
}

ZELMORA_TEST_MAIN(TestRenderAbort)
#include "tst_renderabort.moc"
