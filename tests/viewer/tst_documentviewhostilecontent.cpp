#include "common/workpool.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/documentviewprobe.h"
#include "tests/viewer/pageitems.h"
#include "tests/viewer/viewsearchsupport.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <memory>
#include <sys/resource.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Only against a hang: a hostile page that Poppler read would keep a worker for minutes.
constexpr int watchdogMs = 120000;
// Generous: Poppler reading the text of the first page alone would go far past it.
constexpr qint64 peakMemoryBound = qint64(1024) << 20;

// The word and two hundred cheap operators, listed in the page's content this many times, go
// past the budget of operators.
constexpr int repeats = 500000;

qint64 peakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

// A document view over pages whose content would keep Poppler busy for long: one whose content
// lists a stream of text hundreds of thousands of times, one of forms nested eight deep with ten
// uses of each, one that draws a form of ten thousand fills ten thousand times, and one of forms
// nested thirteen deep with four uses of each, in which Poppler never asks whether to stop, before
// an ordinary page. Pointing at the pages, searching,
// checking for text and closing all end, the hostile pages without text, within bounded memory.
class TestDocumentViewHostileContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readingTheHostilePagesEnds();

private:
    QTemporaryDir m_directory;
    QString m_path;
};

void TestDocumentViewHostileContent::initTestCase()
{
    QVERIFY(m_directory.isValid());
    PdfBuilder builder;
    const int repeated = builder.addPage();
    builder.addText(repeated, QPointF(72, 72), 12, QStringLiteral("Hello"));
    builder.addContent(repeated, QByteArray("q Q ").repeated(100));
    builder.setContentRepeats(repeated, repeats);
    const int nested = builder.addPage();
    builder.addText(nested, QPointF(72, 72), 12, QStringLiteral("Hello"));
    builder.addNestedFills(nested, 10, 8);
    const int wide = builder.addPage();
    builder.addText(wide, QPointF(72, 72), 12, QStringLiteral("Hello"));
    builder.addNestedFills(wide, 10000, 2);
    const int unpolled = builder.addPage();
    builder.addText(unpolled, QPointF(72, 72), 12, QStringLiteral("Hello"));
    builder.addNestedFills(unpolled, 4, 13);
    builder.addText(builder.addPage(), QPointF(72, 72), 12, QStringLiteral("Hello needle"));
    m_path = builder.saveIn(m_directory.path(), QStringLiteral("hostile.pdf"));
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewHostileContent::readingTheHostilePagesEnds()
{
    std::unique_ptr<DocumentView> view = openShownView(m_path);
    QVERIFY(view != nullptr);
    const QList<PageItem*> items = pageItems(*view);
    QCOMPARE(items.size(), 5);

    // What pointing at a page starts.
    for (PageItem* item : items) {
        item->startTextOrder();
    }
    for (PageItem* item : items) {
        QTRY_VERIFY_WITH_TIMEOUT(item->isTextOrderReady(), watchdogMs);
    }
    for (int page = 0; page < 4; ++page) {
        QVERIFY2(items.at(page)->textLayout().isEmpty(), qPrintable(QString::number(page + 1)));
    }
    QVERIFY(!items.at(4)->textLayout().isEmpty());

    QSignalSpy searched(view.get(), &DocumentView::searchFinished);
    view->startSearch(QStringLiteral("Hello"), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(searched.count(), 1, watchdogMs);
    const QList<QPair<int, QRectF>> results = modelResultsOf(view.get());
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.constFirst().first, 5);

    QSignalSpy checked(view.get(), &DocumentView::textChecked);
    view->checkText();
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, watchdogMs);
    QCOMPARE(checked.constFirst().constFirst().toBool(), true);

    view.reset();
    workPool()->waitForDone();
    QVERIFY2(peakResidentBytes() < peakMemoryBound,
             qPrintable(QString::number(peakResidentBytes())));
}

ZELMORA_TEST_MAIN(TestDocumentViewHostileContent)
#include "tst_documentviewhostilecontent.moc"
