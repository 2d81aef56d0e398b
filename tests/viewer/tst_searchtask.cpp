#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/searchgate.h"
#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/searchtask.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Only against a hang: a run that is let through ends however busy the machine is.
constexpr unsigned long watchdogMs = 120000;

// What a receiver in the GUI thread got, in delivery order.
struct Received
{
    enum Kind { Results, Progress, RunFinished, ThreadFinished };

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
        connect(task, &QThread::finished, this, [this] { record(Received::ThreadFinished, 0, 0); });
    }

    const QList<Received>& received() const { return m_received; }

    int threadFinishedCount() const
    {
        return int(std::count_if(m_received.cbegin(), m_received.cend(), [](const Received& r) {
            return r.kind == Received::ThreadFinished;
        }));
    }

    QList<Received> ofRun(int run) const
    {
        QList<Received> selected;
        std::copy_if(m_received.cbegin(), m_received.cend(), std::back_inserter(selected),
                     [run](const Received& r) {
                         return r.kind != Received::ThreadFinished && r.run == run;
                     });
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
        const bool numbered = kind != Received::ThreadFinished;
        m_received.append({kind, value, results, run, numbered && run == m_task->currentRun(),
                           m_task->wasCanceled()});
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

    ~Pages() { gate.join(); }

    SearchGate gate;
    std::vector<std::unique_ptr<GatedPage>> owned;
    QList<Model::Page*> list;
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

// Opens every page of the gate from another thread once the task has been told to stop, so that
// the GUI thread may block in the task meanwhile: its run goes no further than the pages held.
// The task is only looked at until then, so it may be destroyed once the gate is open.
class OpenOnCancel
{
public:
    OpenOnCancel(const SearchTask* task, SearchGate* gate)
        : m_thread([task, gate] {
            while (!task->wasCanceled()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            gate->openAll();
        })
    { }

    ~OpenOnCancel() { m_thread.join(); }

private:
    Q_DISABLE_COPY_MOVE(OpenOnCancel)

    std::thread m_thread;
};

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

    void signalsOfAnEarlierRunAreToldApart();
    void startWhileRunningStopsTheRunFirst();
    void destroyingARunningTaskStopsIt();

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
    QVERIFY(task.wait(watchdogMs));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.threadFinishedCount(), 1, zelmora::Test::tryTimeoutMs);

    QList<Received> received = recorder.received();
    QCOMPARE(received.takeLast().kind, Received::ThreadFinished);
    verifyRun(received, run, indices, progress);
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
    QVERIFY(task.wait(watchdogMs));
    QVERIFY(QMetaObject::invokeMethod(&task, "start", Qt::DirectConnection, Q_RETURN_ARG(int, run),
                                      Q_ARG(QList<Model::Page*>, pages.list),
                                      Q_ARG(QString, QStringLiteral("cat")), Q_ARG(bool, false),
                                      Q_ARG(bool, false), Q_ARG(int, 2)));
    QCOMPARE(run, 2);
    QVERIFY(task.wait(watchdogMs));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.threadFinishedCount(), 2, zelmora::Test::tryTimeoutMs);

    const QList<int> progress {33, 66, 100};
    verifyRun(recorder.ofRun(1), 1, {0, 1, 2}, progress);
    verifyRun(recorder.ofRun(2), 2, {1, 2, 0}, progress);
}

// The page being searched when the flag is set is still reported, nothing after it; the flag
// stays set after the run and is cleared by the next start.
void TestSearchTask::cancelSequentialSearch()
{
    Pages pages(10);
    pages.gate.close(2);
    SearchTask task;
    allowAllPagesAtOnce(&task);
    const Recorder recorder(&task);

    const int run = task.start(pages.list, QStringLiteral("cat"), false, false);
    QVERIFY(pages.gate.waitForEntered(2));
    task.cancel();
    pages.gate.openAll();
    QVERIFY(task.wait(watchdogMs));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.threadFinishedCount(), 1, zelmora::Test::tryTimeoutMs);

    verifyRun(recorder.ofRun(run), run, {0, 1, 2}, {10, 20, 30});
    QVERIFY(task.wasCanceled());
    QCOMPARE(task.progress(), 0);

    task.start(pages.list, QStringLiteral("cat"), false, false);
    QVERIFY(!task.wasCanceled());
    QVERIFY(task.wait(watchdogMs));
}

// Once the flag is seen nothing more is reported, and the run ends only after the page searches
// already running on the pool have returned: the view may delete the pages right after.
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

    QVERIFY(!task.wait(200));
    QVERIFY(pages.gate.active() > 0);
    pages.gate.openAll();
    QVERIFY(task.wait(watchdogMs));
    QCOMPARE(pages.gate.active(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.threadFinishedCount(), 1, zelmora::Test::tryTimeoutMs);

    // Page 3 is reported when the task was already waiting for it as the flag was set.
    const QList<Received> received = recorder.ofRun(run);
    const QList<int> indices = valuesOf(received, Received::Results);
    QVERIFY2(indices == range(0, 2) || indices == range(0, 3),
             qPrintable(QStringLiteral("%1 pages reported").arg(indices.size())));
    QCOMPARE(received.last().kind, Received::RunFinished);
    QVERIFY(task.wasCanceled());
}

// A view restarts a search with cancel, wait and start, while signals of the old run still wait
// in the GUI thread's queue. By then the cancel flag is clear again, so only the run number
// tells them apart; QThread::finished of the old run arrives before anything of the new one.
void TestSearchTask::signalsOfAnEarlierRunAreToldApart()
{
    Pages pages(10);
    pages.gate.close(3);
    SearchTask task;
    allowAllPagesAtOnce(&task);
    const Recorder recorder(&task);

    const int first = task.start(pages.list, QStringLiteral("old"), false, false);
    QVERIFY(pages.gate.waitForEntered(3));
    task.cancel();
    pages.gate.openAll();
    QVERIFY(task.wait(watchdogMs));
    const int second = task.start(pages.list, QStringLiteral("new"), false, false, 5);
    QCOMPARE(second, first + 1);
    QCOMPARE(task.currentRun(), second);
    QVERIFY(task.wait(watchdogMs));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.threadFinishedCount(), 2, zelmora::Test::tryTimeoutMs);

    const QList<Received> old = recorder.ofRun(first);
    verifyRun(old, first, range(0, 3), {10, 20, 30, 40});
    for (const Received& r : old) {
        QVERIFY(!r.accepted);
        QVERIFY(!r.canceledOnDelivery);
    }

    const QList<Received> accepted = recorder.accepted();
    verifyRun(accepted, second, range(4, 9) + range(0, 3),
              {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});

    const QList<Received>& all = recorder.received();
    const auto firstThreadFinished = std::find_if(all.cbegin(), all.cend(), [](const Received& r) {
        return r.kind == Received::ThreadFinished;
    });
    const auto firstOfSecond = std::find_if(
        all.cbegin(), all.cend(), [second](const Received& r) { return r.run == second; });
    QVERIFY(firstThreadFinished < firstOfSecond);
}

// The arguments of a run are never rewritten under it: start() stops a running run first.
void TestSearchTask::startWhileRunningStopsTheRunFirst()
{
    Pages pages(10);
    pages.gate.close(3);
    SearchTask task;
    allowAllPagesAtOnce(&task);
    const Recorder recorder(&task);

    const int first = task.start(pages.list, QStringLiteral("old"), false, false);
    QVERIFY(pages.gate.waitForEntered(3));
    int second = 0;
    {
        const OpenOnCancel opener(&task, &pages.gate);
        second = task.start(pages.list, QStringLiteral("new"), false, false);
    }
    QVERIFY(task.wait(watchdogMs));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.threadFinishedCount(), 2, zelmora::Test::tryTimeoutMs);

    verifyRun(recorder.ofRun(first), first, range(0, 3), {10, 20, 30, 40});
    verifyRun(recorder.ofRun(second), second, range(0, 9),
              {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
}

void TestSearchTask::destroyingARunningTaskStopsIt()
{
    Pages pages(10);
    pages.gate.close(3);
    auto task = std::make_unique<SearchTask>();
    allowAllPagesAtOnce(task.get());
    task->start(pages.list, QStringLiteral("cat"), false, false, 1, true);
    QVERIFY(pages.gate.waitForEntered(3));
    {
        const OpenOnCancel opener(task.get(), &pages.gate);
        task.reset();
    }
    QCOMPARE(pages.gate.active(), 0);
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
    QVERIFY(task.wait(watchdogMs));
    const int parallel = task.start(pages, QStringLiteral("cat"), false, true, 3, true);
    QVERIFY(task.wait(watchdogMs));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.threadFinishedCount(), 2, zelmora::Test::tryTimeoutMs);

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
