#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/searchgate.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/searchtask.h"

#include <memory>
#include <vector>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Runs of text piled on one spot make Poppler's text extraction slow.
constexpr int slowPages = 24;
constexpr int runsPerPage = 20;
const QString run = QStringLiteral("ab ").repeated(300);
// Only against a hang.
constexpr int watchdogMs = 120000;

// A real page whose search, once the task has let it go on into Poppler's text extraction,
// passes a gate under its own number; so the gate holds the extractions under way and counts
// those that began. Searches run on the search thread or on pool threads.
class GatedExtractionPage : public FakePage
{
public:
    GatedExtractionPage(const Model::Page* page, SearchGate* gate, int number)
        : m_page(page)
        , m_gate(gate)
        , m_number(number)
    { }

    using FakePage::search;
    QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords,
                         const AbortCheck& shouldAbort) const override
    {
        return m_page->search(text, matchCase, wholeWords, [this, &shouldAbort] {
            if (shouldAbort && shouldAbort()) {
                return true;
            }
            m_gate->enter(m_number);
            m_gate->leave();
            return false;
        });
    }

private:
    const Model::Page* const m_page;
    SearchGate* const m_gate;
    const int m_number;
};

} // namespace

// A search over pages that are slow to extract stops extracting once it is canceled, in either
// mode: a page whose turn comes after the cancel is skipped.
class TestSearchSlowPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void stopsExtractingAfterCancel_data();
    void stopsExtractingAfterCancel();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_document;
    std::vector<std::unique_ptr<Model::Page>> m_ownedPages;
};

void TestSearchSlowPages::initTestCase()
{
    QVERIFY(m_directory.isValid());
    PdfBuilder builder;
    for (int index = 0; index < slowPages; ++index) {
        const int page = builder.addPage();
        for (int count = 0; count < runsPerPage; ++count) {
            builder.addText(page, QPointF(10.0, 10.0), 1.0, run);
        }
    }
    const QString path = builder.saveIn(m_directory.path(), QStringLiteral("slowtext.pdf"));
    QVERIFY(!path.isEmpty());
    m_document.reset(PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(m_document != nullptr);
    for (int index = 0; index < slowPages; ++index) {
        m_ownedPages.emplace_back(m_document->page(index));
    }
}

void TestSearchSlowPages::cleanupTestCase()
{
    m_ownedPages.clear();
    m_document.reset();
}

void TestSearchSlowPages::stopsExtractingAfterCancel_data()
{
    QTest::addColumn<bool>("parallel");

    QTest::newRow("sequential") << false;
    QTest::newRow("parallel") << true;
}

void TestSearchSlowPages::stopsExtractingAfterCancel()
{
    QFETCH(bool, parallel);

    SearchGate gate;
    std::vector<std::unique_ptr<GatedExtractionPage>> gatedPages;
    QList<Model::Page*> pages;
    for (int index = 0; index < slowPages; ++index) {
        gate.close(index);
        gatedPages.push_back(
            std::make_unique<GatedExtractionPage>(m_ownedPages.at(index).get(), &gate, index));
        pages.append(gatedPages.back().get());
    }

    SearchTask task;
    // Every thread that searches may have been let through once before it sees the cancel: held
    // at the gate until then, it asks again only for its next page.
    const int threads = parallel ? task.threadPool()->maxThreadCount() : 1;
    QVERIFY(threads < slowPages);
    // Counted on this thread: the task's runs report from their own.
    QObject receiver;
    int reported = 0;
    connect(&task, &SearchTask::resultsReady, &receiver, [&reported] { ++reported; });
    const QSignalSpy finished(&task, &SearchTask::runFinished);
    task.start(pages, QStringLiteral("ab"), false, false, 1, parallel);
    // Any page: pool threads held at the gate keep their document instances, so the first page
    // may wait for one.
    QTRY_VERIFY_WITH_TIMEOUT(gate.enteredCount() > 0, watchdogMs);

    task.cancel();
    gate.openAll();
    // The run's end comes after everything it reported.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, watchdogMs);
    gate.join();
    QVERIFY(task.wasCanceled());

    const int extracted = gate.enteredCount();
    QVERIFY2(extracted >= 1 && extracted <= threads, qPrintable(QString::number(extracted)));
    QVERIFY(reported <= extracted);
    if (!parallel) {
        // The page under way when the cancel came was searched to its end.
        QCOMPARE(reported, 1);
    }
}

ZELMORA_TEST_MAIN(TestSearchSlowPages)
#include "tst_searchslowpages.moc"
