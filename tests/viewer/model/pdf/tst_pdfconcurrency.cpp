/*
 * Builds a five-page PDF and checks that reading its pages from many threads at once gives exactly
 * what one sequential reading gives. The first pass reads every page on the main thread into
 * PageReadings, keeps those as the expected values, and holds the Model::Page objects open for the
 * readers. Then a churn thread keeps opening and destroying pages. PageReader runnables queued on
 * a six-thread pool wait on a static gate, so they all start together. The main thread opens the
 * gate, waits for the pool and the finished count, stops the churn thread, and compares every
 * concurrent reading with its page's expected one.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <atomic>
#include <memory>
#include <vector>

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

using namespace zelmora;

class TestPdfConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void concurrentReadsMatchSequentialOnes();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_document;
};

namespace {

// Dense pages are added first, so pages 0 and 1 are dense and pages 2 to 4 are sparse; the checks
// on expected.front() and expected.back() rely on this order.
constexpr int densePages = 2;
constexpr int sparsePages = 3;

// Everything read from one page, in a form that compares exactly (NaN positions included).
struct PageReadings
{
    QImage image;
    QList<QRectF> matches;
    QString textInBand;
    QStringList characters;
    QStringList links;

    bool operator==(const PageReadings& other) const
    {
        return image == other.image && matches == other.matches && textInBand == other.textInBand
            && characters == other.characters && links == other.links;
    }
};

// Reads the whole page at 72 dpi, the matches for "word", the text of a band 60 units high across
// the 612-unit width, every character, and every link. Characters and links are flattened into
// strings, so comparing them never depends on floating-point equality.
PageReadings read(const Model::Page& page)
{
    PageReadings readings;
    readings.image = page.render(72, 72, Rotation0, QRect());
    readings.matches = page.search(QStringLiteral("word"), false, false);
    readings.textInBand = page.textFromTextBoxes(QRectF(0, 60, 612, 60));

    for (const Model::TextCharacter& character : page.characters()) {
        readings.characters.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                                       .arg(character.text)
                                       .arg(character.rect.x())
                                       .arg(character.rect.y())
                                       .arg(character.rect.width())
                                       .arg(character.rect.height())
                                       .arg(character.hasRect));
    }

    for (Model::Link* link : page.links()) {
        // page.links() hands its Link objects to the caller, so each one is wrapped here and
        // deleted at the end of its iteration.
        const std::unique_ptr<Model::Link> owned(link);
        const QRectF area = owned->boundary.boundingRect();
        readings.links.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                  .arg(owned->page)
                                  .arg(owned->left)
                                  .arg(owned->top)
                                  .arg(owned->urlOrFileName)
                                  .arg(area.x())
                                  .arg(area.y())
                                  .arg(area.width()));
    }
    return readings;
}

// Dense pages hold more words together than the text-box cache keeps, so reading them evicts
// each other's boxes while other threads still use them.
Test::PdfBuilder concurrencyDocument()
{
    Test::PdfBuilder builder;
    for (int index = 0; index < densePages; ++index) {
        // Each dense page has 60 rows of 40 words, 2400 words at size 3. The word at row r, column
        // c of page i is "w<i>x<r*40+c>"; for example, page 1, row 2, column 3 gives "w1x83".
        const int page = builder.addPage();
        for (int row = 0; row < 60; ++row) {
            QStringList words;
            for (int column = 0; column < 40; ++column) {
                words.append(QStringLiteral("w%1x%2").arg(index).arg(row * 40 + column));
            }
            builder.addText(page, {20, 40 + 12.0 * row}, 3, words.join(QLatin1Char(' ')));
        }
    }
    for (int index = 0; index < sparsePages; ++index) {
        const int page = builder.addPage();
        // Both lines contain "word" in some case, so the search in read finds matches on every
        // sparse page. Each sparse page also gets one go-to link and one URI link, which gives the
        // two links checked in the test.
        builder.addLines(page, {72, 100}, 14,
                         {QStringLiteral("A word on page %1").arg(index),
                          QStringLiteral("another Word and more words")});
        builder.addGoToLink(page, {72, 300, 100, 20}, {1, 100.0, 500.0, false});
        builder.addUriLink(page, {72, 340, 100, 20}, QStringLiteral("https://example.org/"));
    }
    return builder;
}

// Reads one page into its slot once the gate opens, so that all readers start together.
//
// The gate and the count of finished readers are atomics of this test: Qt's own locking behind
// QThreadPool is not instrumented, so without them ThreadSanitizer would see no order between
// the main thread's writes and the readers' reads. The gate is static because reading a member
// before passing the gate would itself be such a read.
class PageReader : public QRunnable
{
public:
    PageReader(const Model::Page& page, PageReadings& readings)
        : m_page(page)
        , m_readings(readings)
    {
        // The test owns the readers through unique_ptrs, so the pool must not delete them after
        // run, or each reader would be deleted twice.
        setAutoDelete(false);
    }

    // The release store pairs with the acquire loads in run, so everything the main thread wrote
    // before opening the gate is visible to the readers.
    static void openGate() { s_gate.store(true, std::memory_order_release); }

    static void awaitReaders(int count)
    {
        // The acquire load pairs with the release fetch_add in run, so the readings that count
        // readers wrote are visible to the caller once this returns.
        while (s_finished.load(std::memory_order_acquire) < count) {
            QThread::yieldCurrentThread();
        }
    }

    void run() override
    {
        while (!s_gate.load(std::memory_order_acquire)) {
            QThread::yieldCurrentThread();
        }
        m_readings = read(m_page);
        // The increment comes after the readings are stored, so a reader only counts as finished
        // once its slot is complete.
        s_finished.fetch_add(1, std::memory_order_release);
    }

private:
    static inline std::atomic<bool> s_gate {false};
    static inline std::atomic<int> s_finished {0};

    // Both are references, so the page and the readings slot must outlive this runnable; the test
    // keeps them in vectors until all readers are done.
    const Model::Page& m_page;
    PageReadings& m_readings;
};

} // namespace

void TestPdfConcurrency::initTestCase()
{
    QVERIFY(m_directory.isValid());
    const QString path = m_directory.filePath(QStringLiteral("concurrency.pdf"));
    QVERIFY(concurrencyDocument().save(path));
    // The document is loaded once here and shared by the test, which opens its own Page objects
    // from it.
    m_document.reset(PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(m_document != nullptr);
    QCOMPARE(m_document->numberOfPages(), densePages + sparsePages);
}

void TestPdfConcurrency::concurrentReadsMatchSequentialOnes()
{
    constexpr int rounds = 4;
    const int pageCount = m_document->numberOfPages();

    // These pages stay open until the end of the test, because PageReader keeps references to
    // them.
    std::vector<std::unique_ptr<Model::Page>> pages;
    std::vector<PageReadings> expected;
    for (int index = 0; index < pageCount; ++index) {
        pages.emplace_back(m_document->page(index));
        expected.push_back(read(*pages.back()));
        QVERIFY(!expected.back().image.isNull());
    }
    QVERIFY(!expected.front().characters.isEmpty());
    QVERIFY(!expected.back().matches.isEmpty());
    QCOMPARE(expected.back().links.size(), 2);

    // Opening and destroying pages inserts into and removes from the shared text-box cache.
    std::atomic<bool> readersDone {false};
    std::atomic<int> churned {0};
    const std::unique_ptr<QThread> churn(QThread::create([&] {
        // The loop walks the pages in a cycle, 0 to 4 and back to 0. It runs at least 20 times and
        // keeps going until the readers are done, so the churn overlaps the whole concurrent read.
        for (int index = 0; churned < 20 || !readersDone; index = (index + 1) % pageCount) {
            const std::unique_ptr<Model::Page> page(m_document->page(index));
            page->textFromTextBoxes(QRectF(0, 0, 100, 100));
            ++churned;
        }
    }));
    churn->start();

    // Task t reads page t % pageCount in round t / pageCount; for example, task 13 reads page 3 in
    // round 2.
    std::vector<PageReadings> actual(std::size_t(rounds * pageCount));
    std::vector<std::unique_ptr<PageReader>> readers;
    for (std::size_t task = 0; task < actual.size(); ++task) {
        readers.push_back(
            std::make_unique<PageReader>(*pages.at(task % std::size_t(pageCount)), actual[task]));
    }

    QThreadPool pool;
    // All 20 readers are queued before the gate opens. The six that run first spin on the gate,
    // and the rest start as threads free up.
    pool.setMaxThreadCount(6);
    for (const std::unique_ptr<PageReader>& reader : readers) {
        pool.start(reader.get());
    }
    PageReader::openGate();
    // The pool is done before awaitReaders is called, so the finished count is already complete.
    // The atomic count still gives ThreadSanitizer an order between the readers' writes and the
    // comparisons below.
    pool.waitForDone();
    PageReader::awaitReaders(int(readers.size()));
    // The churn thread sees this only after every reader has finished, so its loop can end only
    // once all reading is over.
    readersDone = true;
    QVERIFY(churn->wait());

    for (std::size_t task = 0; task < actual.size(); ++task) {
        QVERIFY2(actual.at(task) == expected.at(task % std::size_t(pageCount)),
                 qPrintable(QStringLiteral("page %1, round %2")
                                .arg(task % std::size_t(pageCount))
                                .arg(task / std::size_t(pageCount))));
    }
    QVERIFY(churned >= 20);
}

ZELMORA_TEST_MAIN(TestPdfConcurrency)

#include "tst_pdfconcurrency.moc"
