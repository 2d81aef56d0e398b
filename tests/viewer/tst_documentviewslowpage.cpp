#include "common/workpool.h"
#include "tests/support/fakedocument.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/documentviewprobe.h"
#include "tests/viewer/render/itempainting.h"
#include "tests/viewer/searchgate.h"
#include "tests/viewer/viewsearchsupport.h"
#include "viewer/documentview.h"
#include "viewer/model/pdf/pdfpage.h"
#include "viewer/searchmodel.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>

#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

using namespace std::chrono_literals;
using namespace zelmora;
using namespace zelmora::Test;

namespace {

// 40^3 whole-page fills: many minutes of drawing for Poppler, so that a closing view that returns
// at all has stopped the rendering part-way.
constexpr int fillsPerLevel = 40;
constexpr int fillLevels = 3;
constexpr int textPages = 8;
// Only against a hang: the first abort check comes after a handful of fills.
constexpr int watchdogMs = 120000;

// The held pages: the search of the second and the text read of the first wait at their gates.
constexpr int heldPages = 3;
constexpr int heldSearchPage = 1;
constexpr int heldTextPage = 0;
// Should the GUI thread wait for the held search or text read, this opens the gates, and the
// checks then see that it waited.
constexpr std::chrono::minutes safetyRelease(2);
// The argument that makes the test program the program that quits while a search is held.
constexpr char quitWhileSearchingArgument[] = "--quit-while-searching";

quint64 stoppedRenders()
{
    return Model::PdfPage::abortCheckCounts().stopped;
}

// Waits until a rendering stopped inside its page after `stopped` renderings had: closing returns
// before the rendering it canceled has seen the cancel.
bool renderStopped(quint64 stopped)
{
    return QTest::qWaitFor([stopped] { return stoppedRenders() > stopped; }, watchdogMs);
}

// Waits until Poppler asks a rendering whether to stop, which it does only inside a page.
bool renderUnderWay()
{
    const quint64 asked = Model::PdfPage::abortCheckCounts().asked;
    return QTest::qWaitFor([asked] { return Model::PdfPage::abortCheckCounts().asked > asked; },
                           watchdogMs);
}

// A page of a document the view opens, made by the view as a real document's pages are, and owned
// through the view's hold: its search passes the search gate and its reads of text boxes the text
// gate, both under its index, and its end is counted.
class HeldPage : public GatedPage
{
public:
    HeldPage(SearchGate* searchGate, SearchGate* textGate, int index, std::atomic_int* gone)
        : GatedPage(searchGate, index)
        , m_textGate(textGate)
        , m_index(index)
        , m_gone(gone)
    {
        setSearchResults({QRectF(72.0, 100.0, 40.0, 12.0)});
    }

    ~HeldPage() override { m_gone->fetch_add(1); }

    QString textFromTextBoxes(const QRectF& rect) const override
    {
        m_textGate->enter(m_index);
        const QString text = FakePage::textFromTextBoxes(rect);
        m_textGate->leave();
        return text;
    }

private:
    Q_DISABLE_COPY_MOVE(HeldPage)

    SearchGate* const m_textGate;
    const int m_index;
    std::atomic_int* const m_gone;
};

// A document view that opens documents of held pages, whichever the file; the pages of each
// document count their end in the counter set before it is opened.
class HeldPagesView : public DocumentView
{
public:
    HeldPagesView(SearchGate* searchGate, SearchGate* textGate)
        : m_searchGate(searchGate)
        , m_textGate(textGate)
    { }

    void countGonePagesIn(std::atomic_int* gone) { m_gone = gone; }

protected:
    std::unique_ptr<Model::Document> loadDocument(const QString&) const override
    {
        return std::make_unique<FakeDocument>(
            heldPages,
            [searchGate = m_searchGate, textGate = m_textGate, gone = m_gone](int index) {
                return new HeldPage(searchGate, textGate, index, gone);
            });
    }

private:
    Q_DISABLE_COPY_MOVE(HeldPagesView)

    SearchGate* const m_searchGate;
    SearchGate* const m_textGate;
    std::atomic_int* m_gone = nullptr;
};

// Opens the view's document and holds its search inside the second page, after the first page's
// result, and the read of that result's texts inside the first page.
bool holdSearchAndText(HeldPagesView& view, SearchGate& searchGate, SearchGate& textGate)
{
    searchGate.close(heldSearchPage);
    textGate.close(heldTextPage);
    if (!view.open(QCoreApplication::applicationFilePath())) {
        return false;
    }
    view.startSearch(QStringLiteral("held"), false, false);
    if (!searchGate.waitForEntered(heldSearchPage)
        || !QTest::qWaitFor([&view]() { return view.hasSearchResults(); }, tryTimeoutMs)) {
        return false;
    }
    const QModelIndex result = SearchModel::instance()->index(0, 0, viewRowOf(&view));
    // Reading a result's text starts its text job.
    result.data(SearchModel::SurroundingTextRole);
    return textGate.waitForEntered(heldTextPage);
}

// The program's end with a search and a text read held for ever: the view closes, the event loop
// ends, and the process ends through the program's own end, which waits a while for the pools.
int quitWhileSearching(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SearchGate searchGate;
    SearchGate textGate;
    std::atomic_int gone {0};
    auto view = std::make_unique<HeldPagesView>(&searchGate, &textGate);
    view->countGonePagesIn(&gone);
    if (!holdSearchAndText(*view, searchGate, textGate)) {
        return 2;
    }
    QTimer::singleShot(0, &application, [&view]() {
        view.reset();
        std::puts("closed");
        QCoreApplication::quit();
    });
    const int exitCode = QApplication::exec();
    settleWorkPool(exitCode, 100ms);
    // Only when the held work ended, which it never does.
    return 3;
}

} // namespace

// A document view whose page takes long to draw can still be closed and reloaded at once, also
// while a search waits for the document: the rendering is told to stop inside the page, and does.
// Closing and reloading never wait for a search or a text read inside a page either, which end on
// their own afterwards with the pages they hold, also when the program ends meanwhile.
class TestDocumentViewSlowPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void closesAndReloadsWhileRendering_data();
    void closesAndReloadsWhileRendering();
    void closesAndReloadsWhileSearchAndTextAreHeld_data();
    void closesAndReloadsWhileSearchAndTextAreHeld();
    void programEndsWhileSearchAndTextAreHeld();

private:
    QTemporaryDir m_directory;
    QString m_path;
};

void TestDocumentViewSlowPage::initTestCase()
{
    QVERIFY(m_directory.isValid());
    PdfBuilder builder;
    const int slow = builder.addPage();
    builder.addNestedFills(slow, fillsPerLevel, fillLevels);
    for (int page = 0; page < textPages; ++page) {
        builder.addText(builder.addPage(), QPointF(72.0, 72.0), 12.0,
                        QStringLiteral("needle %1").arg(page));
    }
    m_path = builder.saveIn(m_directory.path(), QStringLiteral("slow.pdf"));
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewSlowPage::closesAndReloadsWhileRendering_data()
{
    addClosingRows();
}

void TestDocumentViewSlowPage::closesAndReloadsWhileRendering()
{
    QFETCH(bool, reload);
    QFETCH(bool, search);

    std::unique_ptr<DocumentView> view = openShownView(m_path);
    QVERIFY(view != nullptr);
    QVERIFY(renderUnderWay());
    if (search) {
        view->startSearch(QStringLiteral("needle"), false, false);
    }

    if (reload) {
        const quint64 stopped = stoppedRenders();
        QVERIFY(view->refresh());
        QVERIFY(renderStopped(stopped));
        // The reloaded page renders again; closing stops that too.
        QVERIFY(renderUnderWay());
    }
    const quint64 stopped = stoppedRenders();
    view.reset();
    QVERIFY(renderStopped(stopped));
}

void TestDocumentViewSlowPage::closesAndReloadsWhileSearchAndTextAreHeld_data()
{
    QTest::addColumn<bool>("reload");
    QTest::addColumn<bool>("parallel");
    // Whether the text read ends before the search, or after it.
    QTest::addColumn<bool>("textFirst");

    QTest::newRow("close, sequential search, text read ends first") << false << false << true;
    QTest::newRow("close, parallel search, search ends first") << false << true << false;
    QTest::newRow("reload, sequential search, search ends first") << true << false << false;
    QTest::newRow("reload, parallel search, text read ends first") << true << true << true;
}

void TestDocumentViewSlowPage::closesAndReloadsWhileSearchAndTextAreHeld()
{
    QFETCH(bool, reload);
    QFETCH(bool, parallel);
    QFETCH(bool, textFirst);

    storeParallelSearch(parallel);
    SearchGate searchGate;
    SearchGate textGate;
    std::optional<DelayedRelease> safety;
    safety.emplace(
        [&searchGate, &textGate]() {
            searchGate.openAll();
            textGate.openAll();
        },
        safetyRelease);
    // The pages are on the heap and owned through the view's hold, so that a job touching one
    // after its deletion shows under AddressSanitizer.
    std::atomic_int gone {0};
    std::atomic_int goneAfterReload {0};
    auto view = std::make_unique<HeldPagesView>(&searchGate, &textGate);
    view->countGonePagesIn(&gone);
    QVERIFY(holdSearchAndText(*view, searchGate, textGate));

    if (reload) {
        view->countGonePagesIn(&goneAfterReload);
        QVERIFY(view->refresh());
        QCOMPARE(view->numberOfPages(), heldPages);
        QVERIFY(!viewRowOf(view.get()).isValid());
    } else {
        view.reset();
    }
    // The close or reload returned while the search and the text read were still held (in
    // parallel mode another page's search may pass its gate too), and the jobs still hold the
    // pages they read.
    QVERIFY(searchGate.active() > 0);
    QCOMPARE(textGate.active(), 1);
    QCOMPARE(gone.load(), 0);

    // The job that ends first leaves the pages to the other, which lets go of them as it ends.
    SearchGate& first = textFirst ? textGate : searchGate;
    first.openAll();
    QVERIFY((textFirst ? workPool() : searchPool())->waitForDone(tryTimeoutMs));
    QCOMPARE(first.active(), 0);
    QCOMPARE(gone.load(), 0);
    safety.reset();
    QVERIFY(QTest::qWaitFor([&gone]() { return gone.load() == heldPages; }, tryTimeoutMs));
    QCOMPARE(searchGate.active(), 0);
    QCOMPARE(textGate.active(), 0);
    QVERIFY(waitForWorkPools(QDeadlineTimer(tryTimeoutMs)));
    // What the ended jobs posted goes nowhere, or is dropped by the reloaded view.
    QCoreApplication::processEvents();
    if (reload) {
        QVERIFY(!viewRowOf(view.get()).isValid());
        view.reset();
        QCOMPARE(goneAfterReload.load(), heldPages);
    }
}

void TestDocumentViewSlowPage::programEndsWhileSearchAndTextAreHeld()
{
    const ChildRun run = runChild(quitWhileSearchingArgument);
    QVERIFY(run.ended);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.output, QByteArray("closed\n"));
    QCOMPARE(run.exitCode, 0);
}

ZELMORA_TEST_MAIN_WITH_CHILD(TestDocumentViewSlowPage, quitWhileSearchingArgument,
                             quitWhileSearching)

#include "tst_documentviewslowpage.moc"
