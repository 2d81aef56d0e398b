#include "common/workpool.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/itempainting.h"
#include "tests/viewer/searchgate.h"
#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/documenthold.h"
#include "viewer/searchtask.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Should the GUI thread wait for a held run, this lets the run go on, and the checks then see that
// the GUI thread waited.
constexpr std::chrono::minutes safetyRelease(2);

// What a receiver in the GUI thread got, in delivery order.
struct Received
{
    enum Kind { Results, Progress, RunFinished };

    Kind kind = Results;
    int value = 0; // page index, progress or run
    QList<QRectF> results;
    int run = 0;
    // Whether a receiver that compares run numbers keeps it: run == currentRun() on delivery.
    bool accepted = false;
    bool canceledOnDelivery = false;
};

class Recorder : public QObject
{
public:
    explicit Recorder(SearchTask* task)
        : m_task(task)
    {
        connect(task, &SearchTask::resultsReady, this,
                [this](int index, const QList<QRectF>& results, int run) {
                    record(Received::Results, index, run, results);
                });
        connect(task, &SearchTask::progressChanged, this,
                [this](int progress, int run) { record(Received::Progress, progress, run); });
        connect(task, &SearchTask::runFinished, this,
                [this](int run) { record(Received::RunFinished, run, run); });
    }

    const QList<Received>& received() const { return m_received; }

    // Handles events until the run's end has been received.
    bool waitForEnd(int run) const
    {
        return QTest::qWaitFor(
            [this, run]() {
                return std::any_of(m_received.cbegin(), m_received.cend(),
                                   [run](const Received& r) {
                                       return r.kind == Received::RunFinished && r.run == run;
                                   });
            },
            zelmora::Test::tryTimeoutMs);
    }

    QList<Received> ofRun(int run) const
    {
        QList<Received> selected;
        std::copy_if(m_received.cbegin(), m_received.cend(), std::back_inserter(selected),
                     [run](const Received& r) { return r.run == run; });
        return selected;
    }

    QList<Received> accepted() const
    {
        QList<Received> selected;
        std::copy_if(m_received.cbegin(), m_received.cend(), std::back_inserter(selected),
                     [](const Received& r) { return r.accepted; });
        return selected;
    }

private:
    void record(Received::Kind kind, int value, int run, const QList<QRectF>& results = {})
    {
        m_received.append(
            {kind, value, results, run, run == m_task->currentRun(), m_task->wasCanceled()});
    }

    const SearchTask* const m_task;
    QList<Received> m_received;
};

// Even pages find one match that tells the page, odd pages none.
QList<QRectF> resultsOf(int index)
{
    return index % 2 == 0 ? QList<QRectF> {QRectF(index, 2 * index, 10, 5)} : QList<QRectF>();
}

struct Pages
{
    explicit Pages(int count)
    {
        for (int index = 0; index < count; ++index) {
            owned.push_back(std::make_unique<GatedPage>(&gate, index));
            owned.back()->setSearchResults(resultsOf(index));
            list.append(owned.back().get());
        }
    }

    ~Pages()
    {
        gate.openAll();
        gate.join();
    }

    SearchGate gate;
    std::vector<std::unique_ptr<GatedPage>> owned;
    QList<Model::Page*> list;
};

// A gated page owned as a document view owns its pages (DocumentHold), whose end is counted.
class WatchedPage : public GatedPage
{
public:
    WatchedPage(SearchGate* gate, int number, std::atomic_int* gone)
        : GatedPage(gate, number)
        , m_gone(gone)
    {
        setSearchResults(resultsOf(number));
    }

    ~WatchedPage() override { m_gone->fetch_add(1); }

private:
    Q_DISABLE_COPY_MOVE(WatchedPage)

    std::atomic_int* const m_gone;
};

QList<int> valuesOf(const QList<Received>& received, Received::Kind kind)
{
    QList<int> values;
    for (const Received& r : received) {
        if (r.kind == kind) {
            values.append(r.value);
        }
    }
    return values;
}

// One whole run as a receiver sees it: per page its results, then the progress; then the end.
void verifyRun(const QList<Received>& received, int run, const QList<int>& indices,
               const QList<int>& progress)
{
    QCOMPARE(received.size(), 2 * indices.size() + 1);
    for (int k = 0; k < indices.size(); ++k) {
        QCOMPARE(received.at(2 * k).kind, Received::Results);
        QCOMPARE(received.at(2 * k).value, indices.at(k));
        QCOMPARE(received.at(2 * k).results, resultsOf(indices.at(k)));
        QCOMPARE(received.at(2 * k + 1).kind, Received::Progress);
        QCOMPARE(received.at(2 * k + 1).value, progress.at(k));
    }
    QCOMPARE(received.last().kind, Received::RunFinished);
    for (const Received& r : received) {
        QCOMPARE(r.run, run);
    }
}

QList<int> range(int first, int last)
{
    QList<int> values;
    for (int value = first; value <= last; ++value) {
        values.append(value);
    }
    return values;
}

// Parallel searches of held pages must all be under way at once.
void allowAllPagesAtOnce(SearchTask* task)
{
    task->threadPool()->setMaxThreadCount(16);
}

} // namespace

class TestSearchTask : public QObject
{
    Q_OBJECT

private slots:

    void run_data();
    void run();
    void startThroughTheMetaObject();

    void cancelSequentialSearch();
    void cancelParallelSearch();

    void startWhileRunningLeavesTheRunToEnd_data();
    void startWhileRunningLeavesTheRunToEnd();
    void destroyingARunningTaskLeavesTheRunToEnd_data();
    void destroyingARunningTaskLeavesTheRunToEnd();

    void parallelAndSequentialAgreeOnARealDocument();
};

void TestSearchTask::run_data()
{
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("beginAtPage");
    QTest::addColumn<bool>("parallel");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QList<int>>("progress");

    const QList<int> fromFourth = range(3, 9) + range(0, 2);
    const QList<int> tens {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (const bool parallel : {false, true}) {
        const char* mode = parallel ? "parallel" : "sequential";
        QTest::addRow("ten pages from page 4, %s", mode)
            << 10 << 4 << parallel << fromFourth << tens;
        QTest::addRow("three pages, %s", mode)
            << 3 << 1 << parallel << QList<int> {0, 1, 2} << QList<int> {33, 66, 100};
        QTest::addRow("three pages from the last, %s", mode)
            << 3 << 3 << parallel << QList<int> {2, 0, 1} << QList<int> {33, 66, 100};
        QTest::addRow("one page, %s", mode)
            << 1 << 1 << parallel << QList<int> {0} << QList<int> {100};
        QTest::addRow("no pages, %s", mode) << 0 << 1 << parallel << QList<int>() << QList<int>();
    }
    QTest::newRow("page 0 wraps to the last page")
        << 10 << 0 << false << QList<int> {9} + range(0, 8) << tens;
    QTest::newRow("page 13 of ten wraps to page 3")
        << 10 << 13 << false << range(2, 9) + range(0, 1) << tens;
}

void TestSearchTask::run()
{
    QFETCH(int, pageCount);
    QFETCH(int, beginAtPage);
    QFETCH(bool, parallel);
    QFETCH(QList<int>, indices);
    QFETCH(QList<int>, progress);

    Pages pages(pageCount);
    SearchTask task;
    allowAllPagesAtOnce(&task);
    const Recorder recorder(&task);

    const int run
        = task.start(pages.list, QStringLiteral("cat"), true, true, beginAtPage, parallel);
    QCOMPARE(run, 1);
    QCOMPARE(task.currentRun(), run);
    QCOMPARE(task.text(), QStringLiteral("cat"));
    QVERIFY(task.matchCase());
    QVERIFY(task.wholeWords());
    QVERIFY(recorder.waitForEnd(run));

    verifyRun(recorder.received(), run, indices, progress);
    QCOMPARE(task.progress(), 0);
    QVERIFY(!task.wasCanceled());
}

// The defaults of start() hold through the meta-object: four arguments search sequentially from
// page 1, five from the given page.
void TestSearchTask::startThroughTheMetaObject()
{
    Pages pages(3);
    SearchTask task;
    allowAllPagesAtOnce(&task);
    const Recorder recorder(&task);

    int run = 0;
    QVERIFY(QMetaObject::invokeMethod(&task, "start", Qt::DirectConnection, Q_RETURN_ARG(int, run),
                                      Q_ARG(QList<Model::Page*>, pages.list),
                                      Q_ARG(QString, QStringLiteral("cat")), Q_ARG(bool, false),
                                      Q_ARG(bool, false)));
    QCOMPARE(run, 1);
    QVERIFY(recorder.waitForEnd(run));
    QVERIFY(QMetaObject::invokeMethod(&task, "start", Qt::DirectConnection, Q_RETURN_ARG(int, run),
                                      Q_ARG(QList<Model::Page*>, pages.list),
                                      Q_ARG(QString, QStringLiteral("cat")), Q_ARG(bool, false),
                                      Q_ARG(bool, false), Q_ARG(int, 2)));
    QCOMPARE(run, 2);
    QVERIFY(recorder.waitForEnd(run));

    const QList<int> progress {33, 66, 100};
    verifyRun(recorder.ofRun(1), 1, {0, 1, 2}, progress);
    verifyRun(recorder.ofRun(2), 2, {1, 2, 0}, progress);
}

// The page being searched when the flag is set is still reported, nothing after it; the flag
// stays set after the run and is cleared by the next start. The progress reads 0 from the cancel
// on, while the run is still inside its page.
void TestSearchTask::cancelSequentialSearch()
{
    Pages pages(10);
    pages.gate.close(2);
    SearchTask task;
    allowAllPagesAtOnce(&task);
    const Recorder recorder(&task);

    const int run = task.start(pages.list, QStringLiteral("cat"), false, false);
    QVERIFY(pages.gate.waitForEntered(2));
    QCOMPARE(task.progress(), 20);
    task.cancel();
    QCOMPARE(task.progress(), 0);
    pages.gate.openAll();
    QVERIFY(recorder.waitForEnd(run));

    verifyRun(recorder.ofRun(run), run, {0, 1, 2}, {10, 20, 30});
    QVERIFY(task.wasCanceled());
    QCOMPARE(task.progress(), 0);

    const int next = task.start(pages.list, QStringLiteral("cat"), false, false);
    QVERIFY(!task.wasCanceled());
    QVERIFY(recorder.waitForEnd(next));
}

// Once the flag is seen nothing more is reported, and the run ends only after the page searches
// already running on the pool have returned, since it holds their pages until it ends.
void TestSearchTask::cancelParallelSearch()
{
    Pages pages(10);
    for (int index = 3; index < 10; ++index) {
        pages.gate.close(index);
    }
    SearchTask task;
    allowAllPagesAtOnce(&task);
    const Recorder recorder(&task);

    const int run = task.start(pages.list, QStringLiteral("cat"), false, false, 1, true);
    // Page 4 is held too, so that the run cannot end after page 3 however slowly the pool's
    // threads came to the pages.
    QVERIFY(pages.gate.waitForEntered(3));
    QVERIFY(pages.gate.waitForEntered(4));
    QTRY_COMPARE_WITH_TIMEOUT(valuesOf(recorder.received(), Received::Results), range(0, 2),
                              zelmora::Test::tryTimeoutMs);
    task.cancel();
    pages.gate.open(3);

    // Should the run end without its held page searches, its end would come meanwhile.
    QTest::qWait(200);
    QVERIFY(recorder.ofRun(run).isEmpty()
            || recorder.ofRun(run).last().kind != Received::RunFinished);
    QVERIFY(pages.gate.active() > 0);
    pages.gate.openAll();
    QVERIFY(recorder.waitForEnd(run));
    QCOMPARE(pages.gate.active(), 0);

    // Page 3 is reported when the run was already waiting for it as the flag was set.
    const QList<Received> received = recorder.ofRun(run);
    const QList<int> indices = valuesOf(received, Received::Results);
    QVERIFY2(indices == range(0, 2) || indices == range(0, 3),
             qPrintable(QStringLiteral("%1 pages reported").arg(indices.size())));
    QCOMPARE(received.last().kind, Received::RunFinished);
    QVERIFY(task.wasCanceled());
}

void TestSearchTask::startWhileRunningLeavesTheRunToEnd_data()
{
    QTest::addColumn<bool>("parallel");

    QTest::newRow("sequential") << false;
    QTest::newRow("parallel") << true;
}

// A view restarts a search while the old run is inside a page that nothing stops: the start
// returns at once and the new run goes its way, while the old one ends on its own once its page
// lets it. Signals of both runs then arrive mixed, some of the old run after the new run's;
// with the cancel flag of the new run clear, only the run number tells them apart.
void TestSearchTask::startWhileRunningLeavesTheRunToEnd()
{
    QFETCH(bool, parallel);

    Pages pages(10);
    Pages otherPages(10);
    pages.gate.close(3);
    SearchTask task;
    allowAllPagesAtOnce(&task);
    const Recorder recorder(&task);
    std::optional<DelayedRelease> safety;
    safety.emplace([&pages]() { pages.gate.openAll(); }, safetyRelease);

    const int first = task.start(pages.list, QStringLiteral("old"), false, false, 1, parallel);
    QVERIFY(pages.gate.waitForEntered(3));
    const int second
        = task.start(otherPages.list, QStringLiteral("new"), false, false, 5, parallel);
    QCOMPARE(second, first + 1);
    QCOMPARE(task.currentRun(), second);
    QCOMPARE(task.text(), QStringLiteral("new"));
    QVERIFY(!task.wasCanceled());
    // Page 3 is still held; in parallel mode the searches of other pages may pass the gate too.
    QVERIFY(pages.gate.active() > 0);

    QVERIFY(recorder.waitForEnd(second));
    QVERIFY(pages.gate.active() > 0);
    safety.reset();
    QVERIFY(recorder.waitForEnd(first));

    const QList<Received> old = recorder.ofRun(first);
    QCOMPARE(old.last().kind, Received::RunFinished);
    for (const Received& r : old) {
        QVERIFY(!r.accepted);
        QVERIFY(!r.canceledOnDelivery);
    }
    // Pages are reported in order up to the cancel; the page under way then is reported in
    // sequential mode, where it was searched to its end.
    const QList<int> oldPages = valuesOf(old, Received::Results);
    QCOMPARE(oldPages, range(0, int(oldPages.size()) - 1));
    QVERIFY(oldPages.size() <= 4);
    if (!parallel) {
        QCOMPARE(oldPages, range(0, 3));
    }

    const QList<Received> accepted = recorder.accepted();
    verifyRun(accepted, second, range(4, 9) + range(0, 3),
              {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
}

void TestSearchTask::destroyingARunningTaskLeavesTheRunToEnd_data()
{
    QTest::addColumn<bool>("parallel");

    QTest::newRow("sequential") << false;
    QTest::newRow("parallel") << true;
}

// A view closed while its search is inside a page that nothing stops: the task goes at once, and
// the run ends on its own afterwards, holding its pages until then; the pool of its page searches
// goes with the task but lasts until the run has ended.
void TestSearchTask::destroyingARunningTaskLeavesTheRunToEnd()
{
    QFETCH(bool, parallel);

    constexpr int count = 10;
    SearchGate gate;
    gate.close(3);
    std::atomic_int gone {0};
    // On the heap and owned through a hold, so that a run touching a page after its deletion shows
    // under AddressSanitizer.
    QList<Model::Page*> pages;
    for (int index = 0; index < count; ++index) {
        pages.append(new WatchedPage(&gate, index, &gone));
    }
    DocumentHold::Hold hold = DocumentHold::adopt(nullptr, pages);
    std::optional<DelayedRelease> safety;
    safety.emplace([&gate]() { gate.openAll(); }, safetyRelease);

    auto task = std::make_unique<SearchTask>();
    allowAllPagesAtOnce(task.get());
    task->start(pages, QStringLiteral("cat"), false, false, 1, parallel);
    QVERIFY(gate.waitForEntered(3));
    task.reset();
    // Page 3 is still held; in parallel mode the searches of other pages may pass the gate too.
    QVERIFY(gate.active() > 0);

    hold.reset();
    QCOMPARE(gone.load(), 0);
    safety.reset();
    QVERIFY(
        QTest::qWaitFor([&gone]() { return gone.load() == count; }, zelmora::Test::tryTimeoutMs));
    QCOMPARE(gate.active(), 0);
    QVERIFY(waitForWorkPools(QDeadlineTimer(zelmora::Test::tryTimeoutMs)));
    // What the run posted before the task went goes nowhere.
    QCoreApplication::processEvents();
    gate.join();
}

// Real pages searched from pool threads give what the search thread alone gives.
void TestSearchTask::parallelAndSequentialAgreeOnARealDocument()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    PdfBuilder builder;
    const QStringList texts {QStringLiteral("cat"),         QStringLiteral("dog"),
                             QStringLiteral("cat and cat"), QStringLiteral(""),
                             QStringLiteral("concatenate"), QStringLiteral("Cat")};
    for (const QString& text : texts) {
        const int page = builder.addPage();
        if (!text.isEmpty()) {
            builder.addText(page, {72, 100}, 12, text);
        }
    }
    const std::unique_ptr<Model::Document> document(PdfDocumentFactory::instance()->loadDocument(
        builder.saveIn(directory.path(), QStringLiteral("cats.pdf"))));
    QVERIFY(document != nullptr);
    std::vector<std::unique_ptr<Model::Page>> owned;
    QList<Model::Page*> pages;
    for (int index = 0; index < document->numberOfPages(); ++index) {
        owned.emplace_back(document->page(index));
        pages.append(owned.back().get());
    }

    SearchTask task;
    allowAllPagesAtOnce(&task);
    const Recorder recorder(&task);
    const int sequential = task.start(pages, QStringLiteral("cat"), false, true, 3, false);
    QVERIFY(recorder.waitForEnd(sequential));
    const int parallel = task.start(pages, QStringLiteral("cat"), false, true, 3, true);
    QVERIFY(recorder.waitForEnd(parallel));

    const QList<Received> bySequence = recorder.ofRun(sequential);
    const QList<Received> byPool = recorder.ofRun(parallel);
    QCOMPARE(valuesOf(bySequence, Received::Results), QList<int>({2, 3, 4, 5, 0, 1}));
    QCOMPARE(valuesOf(byPool, Received::Results), valuesOf(bySequence, Received::Results));
    QCOMPARE(valuesOf(byPool, Received::Progress), valuesOf(bySequence, Received::Progress));
    QList<int> matches;
    for (int k = 0; k < bySequence.size(); ++k) {
        QCOMPARE(byPool.at(k).results, bySequence.at(k).results);
        if (bySequence.at(k).kind == Received::Results) {
            matches.append(int(bySequence.at(k).results.size()));
        }
    }
    // Whole words, any case: "concatenate" is no match, "Cat" is.
    QCOMPARE(matches, QList<int>({2, 0, 0, 1, 1, 0}));
}

ZELMORA_TEST_MAIN(TestSearchTask)
#include "tst_searchtask.moc"
