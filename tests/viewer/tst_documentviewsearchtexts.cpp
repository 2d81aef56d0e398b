/*
 * Tests the texts a document view supplies. The SearchModel serves each search result's matched
 * and surrounding text, with a cap on how many text jobs run at once, and surroundingTextReader
 * cuts a strip around a match. The tests also check that hasText gives the same answer directly
 * and, through checkText and textChecked, from the pool, that refresh drops a pending check, and
 * that title falls back to the file name. CountingView wraps every reader to measure concurrency,
 * and each document is built with PdfBuilder into the test's temporary folder.
 */
#include "common/workpool.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/viewsearchsupport.h"
#include "viewer/documentview.h"
#include "viewer/searchmodel.h"

#include <atomic>
#include <memory>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Counts the text jobs that run at once; each lasts long enough for the jobs to overlap. The
// counts are shared with the readers, which may outlive the view.
class CountingView : public DocumentView
{
public:
    // Returns a reader that raises the shared active count, lifts the recorded maximum to it, and
    // sleeps 20 ms so concurrent jobs overlap. It then runs the base reader and lowers the count
    // again.
    TextReader surroundingTextReader(int page, const QRectF& rect) const override
    {
        // The lambda holds its own copy of the shared pointer, so the counts stay alive as long as
        // any reader does, even after the view is gone.
        return [counts = m_counts, read = DocumentView::surroundingTextReader(page, rect)]() {
            const int active = ++counts->active;
            int maximum = counts->maximum.load();
            // compare_exchange_weak reloads maximum when it fails, so the loop ends once maximum
            // is at least active; e.g. with maximum 2 and active 3 it stores 3, but if another
            // thread stored 4 first the loop stops without writing.
            while (active > maximum && !counts->maximum.compare_exchange_weak(maximum, active)) { }
            QThread::msleep(20);
            const QPair<QString, QString> texts = read();
            // Lowered only after the read, so the count covers the whole job.
            --counts->active;
            return texts;
        };
    }

    int maximumActive() const { return m_counts->maximum.load(); }

private:
    struct Counts
    {
        std::atomic_int active {0};
        std::atomic_int maximum {0};
    };

    // Made with the view and shared with every reader it hands out.
    const std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

} // namespace

// The texts the view gives for its results and about its document.
class DocumentViewSearchTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void modelServesTextsOfResults();
    void surroundingTextStrip_data();
    void surroundingTextStrip();
    void surroundingTextPartsTheLines();
    void hasText_data();
    void hasText();
    void reloadDropsTheCheck();
    void title_data();
    void title();

private:
    // The file's path in the test's folder; empty when it could not be written.
    QString save(const QByteArray& pdf, const QString& name) const;

    QTemporaryDir m_folder;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void DocumentViewSearchTextsTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_tester = std::make_unique<QAbstractItemModelTester>(
        SearchModel::instance(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void DocumentViewSearchTextsTest::cleanup()
{
    // Every test must leave the shared model without rows.
    QCOMPARE(SearchModel::instance()->rowCount(), 0);
}

void DocumentViewSearchTextsTest::modelServesTextsOfResults()
{
    // 20 pages of three lines give 60 fox results, one per line; the lines are numbered 0 to 59 so
    // each row's surrounding text is unique.
    constexpr int pages = 20;
    const QList<qreal> tops {100.0, 200.0, 300.0};
    PdfBuilder builder;
    QStringList lines;
    for (int page = 0; page < pages; ++page) {
        builder.addPage();
        for (const qreal top : tops) {
            // lines.size() is taken before the append, so the numbers run 0, 1, 2 and so on in
            // document order.
            const QString line = QStringLiteral("the red fox runs %1").arg(lines.size());
            builder.addText(page, {72.0, top}, 12.0, line);
            lines.append(line);
        }
    }

    // Enough pool threads that only the model's limit keeps the jobs down.
    QThreadPool* pool = workPool();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(64);
    // The guard puts the pool's old limit back on every exit, including a failed QVERIFY that
    // returns early.
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });

    CountingView view;
    QVERIFY(view.open(builder.saveIn(m_folder.path(), QStringLiteral("texts.pdf"))));
    QVERIFY(searchToEnd(view, QStringLiteral("FOX")));
    // One result per line: 60 in all.
    QCOMPARE(modelResultsOf(&view).size(), lines.size());

    const SearchModel* model = SearchModel::instance();
    const QModelIndex parent = viewRowOf(&view);
    // A reader asks again after every change, as the results table does.
    const auto allTextsArrived = [&] {
        bool arrived = true;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            // The data calls come before the &&, so both roles of every row are read on each pass,
            // even after a row without text.
            arrived = !index.data(SearchModel::MatchedTextRole).toString().isEmpty() && arrived;
            arrived = !index.data(SearchModel::SurroundingTextRole).toString().isEmpty() && arrived;
        }
        return arrived;
    };
    // 30 s, since 60 jobs of at least 20 ms each run only a few at a time.
    QTRY_VERIFY_WITH_TIMEOUT(allTextsArrived(), 30000);
    // The message shows the observed maximum when it exceeds the model's limit.
    QVERIFY2(view.maximumActive() <= SearchModel::maximumTextJobs,
             qPrintable(QString::number(view.maximumActive())));

    for (int row = 0; row < lines.size(); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // The matched text is read from the page, so it is fox in lower case though the search was
        // FOX.
        QCOMPARE(index.data(SearchModel::MatchedTextRole).toString(), QStringLiteral("fox"));
        // Rows follow document order, which is the order the lines were added.
        QCOMPARE(index.data(SearchModel::SurroundingTextRole).toString(), lines.at(row));
    }
}

void DocumentViewSearchTextsTest::surroundingTextStrip_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("word");
    // 0 means the word's own text width, a negative value an empty rectangle, and anything else
    // that width as given.
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QStringList>("matched");
    QTest::addColumn<QStringList>("surrounding");

    // One line on a 600-point-wide page: "west" at 20, "outside" 200 to 239, "inside" 320 to 351,
    // "edge" 550 to 577. A strip is half a page wide unless the match is wider.
    QTest::newRow("near the right edge: 300 to 600")
        << 1 << QStringLiteral("edge") << 0.0 << QStringList {QStringLiteral("edge")}
        << QStringList {QStringLiteral("inside"), QStringLiteral("edge")};
    // west lies near the left edge, so the strip is held to 0 to 300 and takes in outside (200 to
    // 239) but not inside, which starts at 320.
    QTest::newRow("near the left edge: 0 to 300")
        << 1 << QStringLiteral("west") << 0.0 << QStringList {QStringLiteral("west")}
        << QStringList {QStringLiteral("west"), QStringLiteral("outside")};
    // inside spans 320 to 351, so the 300-point strip centred on it runs about 185.5 to 485.5:
    // outside starts inside it, edge at 550 does not.
    QTest::newRow("centred on the match")
        << 1 << QStringLiteral("inside") << 0.0 << QStringList {QStringLiteral("inside")}
        << QStringList {QStringLiteral("outside"), QStringLiteral("inside")};
    const QStringList wide {QStringLiteral("outside"), QStringLiteral("inside"),
                            QStringLiteral("edge")};
    // A 380-point match from 200 reaches 580, wider than the half page, so the strip is the match
    // itself: outside, inside and edge, but not west.
    QTest::newRow("match wider than half the page")
        << 1 << QStringLiteral("outside") << 380.0 << wide << wide;
    // Pages are 1-based and the document has one, so pages 0 and 2 give two empty texts.
    QTest::newRow("page 0") << 0 << QStringLiteral("edge") << 0.0 << QStringList() << QStringList();
    QTest::newRow("beyond the last page")
        << 2 << QStringLiteral("edge") << 0.0 << QStringList() << QStringList();
    QTest::newRow("empty rectangle")
        << 1 << QStringLiteral("edge") << -1.0 << QStringList() << QStringList();
}

void DocumentViewSearchTextsTest::surroundingTextStrip()
{
    QFETCH(int, page);
    QFETCH(QString, word);
    QFETCH(qreal, width);
    QFETCH(QStringList, matched);
    QFETCH(QStringList, surrounding);

    const QList<QPair<qreal, QString>> placed {{20.0, QStringLiteral("west")},
                                               {200.0, QStringLiteral("outside")},
                                               {320.0, QStringLiteral("inside")},
                                               {550.0, QStringLiteral("edge")}};
    // The match rectangle runs from baseline minus the font size up to the baseline: 188 to 200.
    constexpr qreal baseline = 200.0;
    constexpr qreal fontSize = 12.0;
    PdfBuilder builder;
    builder.addPage(QSizeF(600.0, 400.0));
    for (const auto& [left, text] : placed) {
        builder.addText(0, {left, baseline}, fontSize, text);
    }
    // Lines above and below lie outside every strip.
    builder.addText(0, {320.0, baseline - 30.0}, fontSize, QStringLiteral("above"));
    builder.addText(0, {320.0, baseline + 30.0}, fontSize, QStringLiteral("below"));

    DocumentView view;
    QVERIFY(view.open(builder.saveIn(m_folder.path(), QStringLiteral("strip.pdf"))));

    // Takes the x of the placed word the row names.
    qreal left = 0.0;
    for (const auto& [x, text] : placed) {
        if (text == word) {
            left = x;
        }
    }
    if (width == 0.0) {
        width = PdfBuilder::textWidth(word, fontSize);
    } else if (width < 0.0) {
        width = 0.0;
    }
    const QRectF rect(left, baseline - fontSize, width, fontSize);
    // Calling the reader directly runs it on this thread and returns its pair at once.
    const QPair<QString, QString> texts = view.surroundingTextReader(page, rect)();
    // Words are expected joined by single spaces.
    QCOMPARE(texts.first, matched.join(QLatin1Char(' ')));
    QCOMPARE(texts.second, surrounding.join(QLatin1Char(' ')));
}

// Lines set closer than their glyphs are high: the strip through a match grazes the line above,
// whose last word must not run into the match.
void DocumentViewSearchTextsTest::surroundingTextPartsTheLines()
{
    constexpr qreal fontSize = 10.0;
    // The match band is 99 to 109; the line above sits at baseline 100 with 10-point glyphs, so it
    // grazes the band by one point, while the line at 139 stays clear.
    constexpr qreal baseline = 109.0;
    PdfBuilder builder;
    builder.addPage();
    builder.addText(0, {72.0, baseline - 9.0}, fontSize, QStringLiteral("Chapter 2"));
    builder.addText(0, {72.0, baseline}, fontSize, QStringLiteral("TEMPLATE for the"));
    builder.addText(0, {72.0, baseline + 30.0}, fontSize, QStringLiteral("far below"));

    DocumentView view;
    QVERIFY(view.open(builder.saveIn(m_folder.path(), QStringLiteral("lines.pdf"))));
    const QRectF match(72.0, baseline - fontSize,
                       PdfBuilder::textWidth(QStringLiteral("TEMPLATE"), fontSize), fontSize);

    const QPair<QString, QString> texts = view.surroundingTextReader(1, match)();
    // The grazed line comes first, set apart from the match by a space, and far below is left out.
    QCOMPARE(texts.second, QStringLiteral("Chapter 2 TEMPLATE for the"));
}

void DocumentViewSearchTextsTest::hasText_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<bool>("hasText");

    PdfBuilder text;
    text.addPage();
    text.addText(0, {72.0, 100.0}, 12.0, QStringLiteral("words"));
    QTest::newRow("text") << text.toPdf() << true;

    PdfBuilder drawing;
    for (int page = 0; page < 3; ++page) {
        drawing.addPage();
        drawing.fillRect(page, {72.0, 72.0, 200.0, 100.0});
    }
    QTest::newRow("drawings only") << drawing.toPdf() << false;

    // The builder goes on from its three drawn pages; the previous row already holds its own bytes
    // from toPdf.
    drawing.addPage();
    // Builder pages are 0-based: 3 is the fourth, last page.
    drawing.addText(3, {72.0, 100.0}, 12.0, QStringLiteral("late"));
    QTest::newRow("text on the last page") << drawing.toPdf() << true;
}

void DocumentViewSearchTextsTest::hasText()
{
    QFETCH(QByteArray, pdf);
    QFETCH(bool, hasText);

    const QString path = save(pdf, QStringLiteral("hastext.pdf"));
    QVERIFY(!path.isEmpty());

    DocumentView view;
    QVERIFY(view.open(path));
    // The direct answer, read on this thread.
    QCOMPARE(view.hasText(), hasText);

    // The same answer, read on the thread pool.
    QSignalSpy checked(&view, &DocumentView::textChecked);
    view.checkText();
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, zelmora::Test::tryTimeoutMs);
    // The signal's first argument is the answer.
    QCOMPARE(checked.first().first().toBool(), hasText);
}

QString DocumentViewSearchTextsTest::save(const QByteArray& pdf, const QString& name) const
{
    // Truncate lets data rows that reuse a name overwrite the earlier file, and a short write
    // counts as a failure.
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pdf) != pdf.size()) {
        return QString();
    }
    return path;
}

// The check reads the pages that a reload replaces: it stops before they go, and never answers.
void DocumentViewSearchTextsTest::reloadDropsTheCheck()
{
    PdfBuilder builder;
    // Twenty drawing-only pages hold no text, so the check has every page to read before it can
    // answer.
    for (int page = 0; page < 20; ++page) {
        builder.addPage();
        builder.fillRect(page, {72.0, 72.0, 200.0, 100.0});
    }
    const QString path = save(builder.toPdf(), QStringLiteral("reloaded.pdf"));
    QVERIFY(!path.isEmpty());

    DocumentView view;
    QVERIFY(view.open(path));
    QSignalSpy checked(&view, &DocumentView::textChecked);
    view.checkText();
    QVERIFY(view.refresh());
    // Lets an answer already queued for this thread be delivered, so a count of 0 shows none was
    // sent.
    QCoreApplication::processEvents();
    QCOMPARE(checked.count(), 0);

    // A check of the new pages answers as before.
    view.checkText();
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, zelmora::Test::tryTimeoutMs);
    // Drawings only: the new check finds no text.
    QCOMPARE(checked.first().first().toBool(), false);
}

void DocumentViewSearchTextsTest::title_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("title");

    PdfBuilder builder;
    builder.addPage();
    // Without an information entry the title is the file name minus only its last suffix:
    // report.v2 from report.v2.pdf.
    QTest::newRow("no information") << builder.toPdf() << QStringLiteral("report.v2");

    // A copy, so each row starts from the same single page.
    PdfBuilder empty = builder;
    empty.addInfo("Title", QString());
    empty.addInfo("Author", QStringLiteral("Someone"));
    // An empty Title falls back to the file name as well.
    QTest::newRow("empty title") << empty.toPdf() << QStringLiteral("report.v2");

    PdfBuilder titled = builder;
    titled.addInfo("Author", QStringLiteral("Someone"));
    titled.addInfo("Title", QStringLiteral("Annual Figures"));
    QTest::newRow("title") << titled.toPdf() << QStringLiteral("Annual Figures");
}

void DocumentViewSearchTextsTest::title()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QString, title);

    // Every row saves under the same name, which gives the fallback title.
    const QString path = save(pdf, QStringLiteral("report.v2.pdf"));
    QVERIFY(!path.isEmpty());

    DocumentView view;
    QVERIFY(view.open(path));
    QCOMPARE(view.title(), title);
}

ZELMORA_TEST_MAIN(DocumentViewSearchTextsTest)
#include "tst_documentviewsearchtexts.moc"
