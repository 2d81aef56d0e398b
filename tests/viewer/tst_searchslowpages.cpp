#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/searchtask.h"

#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Runs of text piled on one spot make Poppler's text extraction slow: each page takes a good
// fraction of a second to search, all of them many seconds.
constexpr int slowPages = 24;
constexpr int runsPerPage = 100;
const QString run = QStringLiteral("ab ").repeated(300);
// A canceled search ends well within this.
constexpr qint64 stopBoundMs = 2000;

} // namespace

// A search over pages that are slow to extract stops soon after it is canceled, in either mode.
class TestSearchSlowPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void stopsSoonAfterCancel_data();
    void stopsSoonAfterCancel();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_document;
    std::vector<std::unique_ptr<Model::Page>> m_ownedPages;
    QList<Model::Page*> m_pages;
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
        m_pages.append(m_ownedPages.back().get());
    }
}

void TestSearchSlowPages::cleanupTestCase()
{
    m_pages.clear();
    m_ownedPages.clear();
    m_document.reset();
}

void TestSearchSlowPages::stopsSoonAfterCancel_data()
{
    QTest::addColumn<bool>("parallel");

    QTest::newRow("sequential") << false;
    QTest::newRow("parallel") << true;
}

void TestSearchSlowPages::stopsSoonAfterCancel()
{
    QFETCH(bool, parallel);

    SearchTask task;
    // Counted on this thread: the task reports from its own.
    QObject receiver;
    int reported = 0;
    connect(&task, &SearchTask::resultsReady, &receiver, [&reported] { ++reported; });
    task.start(m_pages, QStringLiteral("ab"), false, false, 1, parallel);
    QTRY_VERIFY_WITH_TIMEOUT(reported > 0, 20000);

    QElapsedTimer timer;
    timer.start();
    task.cancel();
    QVERIFY(task.wait());
    QVERIFY2(timer.elapsed() < stopBoundMs, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(task.wasCanceled());

    QCoreApplication::processEvents();
    QVERIFY(reported < slowPages);
}

ZELMORA_TEST_MAIN(TestSearchSlowPages)
#include "tst_searchslowpages.moc"
