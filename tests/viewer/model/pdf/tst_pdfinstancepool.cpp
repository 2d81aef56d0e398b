/*
 * Exercises the pool that hands out leases on Poppler instances of one PDF file, checking when it
 * loads another instance, when it reuses or drops one, and when a reader must wait. Each test
 * builds a pool, mostly through makePool, and takes leases with acquireAny or acquirePrimary; a
 * lease gives its instance back when it is destroyed. Contender plays a second reader on its own
 * thread, so a test can see whether that reader is blocked while the test holds a lease. Later
 * tests cover edits, locked documents, content counting with qpdf, and the release of spares and
 * memory after a quiet spell.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/pdf/pdfinstancepool.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <poppler-qt6.h>

using namespace zelmora;
using Model::IdleTrim;
using Model::PdfContentCosts;
using Model::PdfInstancePool;
using Model::PdfSource;

class TestPdfInstancePool : public QObject
{
    Q_OBJECT

private slots:
    // Builds a three-page PDF with one line of text per page; every test that does not open a
    // fixture reads this file through m_path.
    void initTestCase();
    // Clears the instance maximum after each test, so a test that stops early, between setting and
    // clearing it, cannot pass its maximum on to the next test's pool.
    void cleanup();

    void busyInstanceBringsAnother();
    void freeInstancesAreReused();
    void configuredMaximumSerialises();
    void otherInstancesRenderLikeThePrimary_data();
    void otherInstancesRenderLikeThePrimary();
    void editMovesEveryReadToThePrimary();
    void waiterForAnotherInstanceGetsThePrimaryAfterAnEdit();
    void changedFileLoadsNoOtherInstance();
    void lockedDocumentUsesThePrimaryUntilUnlocked();
    void contentIsCountedFromTheFileAsLoaded_data();
    void contentIsCountedFromTheFileAsLoaded();
    void sparesAndTheReaderGoOnceIdle();
    void freedMemoryGoesBackOnceNothingIsRead();

private:
    // The maximum goes through the KESTROVA_PDF_INSTANCES variable, which the pool reads while it
    // is constructed: busyInstanceBringsAnother still sees 4 after the variable has been cleared.
    std::unique_ptr<PdfInstancePool> makePool(const QString& path, int maximum = 4,
                                              std::chrono::milliseconds idleRelease
                                              = PdfInstancePool::defaultIdleRelease);

    QTemporaryDir m_directory;
    QString m_path;
};

namespace {

// Only against a hang: a released lease reaches the waiting reader however busy the machine is.
constexpr int watchdogMs = 120000;

QString fixture(const char* name)
{
    return QStringLiteral(ZELMORA_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Whether another thread gets a lease while this one holds its own: true when it got one within
// the time, false when it still waits; the thread ends once the caller's lease has gone.
class Contender
{
public:
    // The thread blocks in acquireAny, publishes the document it got, and drops the lease as soon
    // as the lambda ends, so the instance goes straight back to the pool. m_document is declared
    // before m_thread, so it is already null when the thread starts.
    explicit Contender(PdfInstancePool* pool)
        : m_thread(QThread::create([this, pool] {
            const PdfInstancePool::Lease lease = pool->acquireAny();
            m_document.store(lease.document(), std::memory_order_release);
        }))
    {
        m_thread->start();
    }

    // Joins the thread so it never outlives this object or the pool; the thread can only end once
    // its lease has been granted.
    ~Contender() { m_thread->wait(); }

    // Polls every 10 ms; a null result after, say, 200 ms means the reader is still waiting. The
    // final load catches a store that landed during the last sleep.
    Poppler::Document* documentWithin(int milliseconds) const
    {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            if (Poppler::Document* document = m_document.load(std::memory_order_acquire)) {
                return document;
            }
            QThread::msleep(10);
        }
        return m_document.load(std::memory_order_acquire);
    }

    void finish() { m_thread->wait(); }

private:
    std::atomic<Poppler::Document*> m_document {nullptr};
    std::unique_ptr<QThread> m_thread;
};

// While one lease is held, a reader on another thread waits for it rather than getting an instance
// of its own.
void servesOneReaderAtATime(PdfInstancePool& pool)
{
    // Declared outside the lease's scope so the contender outlives the release and can be seen
    // taking the freed instance.
    std::unique_ptr<Contender> contender;
    {
        const PdfInstancePool::Lease lease = pool.acquireAny();
        contender = std::make_unique<Contender>(&pool);
        // With the only lease held, the contender gets nothing within 200 ms and no second
        // instance is loaded.
        QCOMPARE(contender->documentWithin(200), nullptr);
        QCOMPARE(pool.instanceCount(), 1);
    }
    QVERIFY(contender->documentWithin(watchdogMs) != nullptr);
    contender->finish();
    // The count is still one, so the waiter got the instance it waited for rather than a new one.
    QCOMPARE(pool.instanceCount(), 1);
}

QImage renderFirstPage(const PdfInstancePool::Lease& lease)
{
    // Page 0 at 36 dpi gives small images that two instances must match pixel for pixel.
    return lease.page(0)->renderToImage(36, 36);
}

} // namespace

void TestPdfInstancePool::initTestCase()
{
    QVERIFY(m_directory.isValid());
    Test::PdfBuilder builder;
    for (int index = 0; index < 3; ++index) {
        const int page = builder.addPage();
        builder.addText(page, {72, 100}, 24, QStringLiteral("Page %1 of three").arg(index + 1));
    }
    m_path = builder.saveIn(m_directory.path(), QStringLiteral("pool.pdf"));
    QVERIFY(!m_path.isEmpty());
}

void TestPdfInstancePool::cleanup()
{
    qunsetenv("KESTROVA_PDF_INSTANCES");
}

std::unique_ptr<PdfInstancePool>
TestPdfInstancePool::makePool(const QString& path, int maximum,
                              std::chrono::milliseconds idleRelease)
{
    // Set only around construction and cleared before returning, so any other pool built later in
    // the same test does not take this maximum.
    qputenv("KESTROVA_PDF_INSTANCES", QByteArray::number(maximum));
    const PdfSource source = PdfSource::of(path);
    auto pool
        = std::make_unique<PdfInstancePool>(Poppler::Document::load(path), source, idleRelease);
    qunsetenv("KESTROVA_PDF_INSTANCES");
    return pool;
}

void TestPdfInstancePool::busyInstanceBringsAnother()
{
    const auto pool = makePool(m_path);
    QCOMPARE(pool->maximumInstances(), 4);

    // Both leases are held at once, so the second cannot share the first instance and loads
    // another, which must show the same three pages and draw the same first page.
    const PdfInstancePool::Lease first = pool->acquireAny();
    const PdfInstancePool::Lease second = pool->acquireAny();
    QVERIFY(first.document() != second.document());
    QCOMPARE(pool->instanceCount(), 2);
    QCOMPARE(second.document()->numPages(), 3);
    QCOMPARE(renderFirstPage(second), renderFirstPage(first));
}

void TestPdfInstancePool::freeInstancesAreReused()
{
    const auto pool = makePool(m_path);
    Poppler::Document* primary = nullptr;
    {
        const PdfInstancePool::Lease lease = pool->acquireAny();
        primary = lease.document();
    }
    // Each lease in the loop is returned before the next is taken, so every round gets the primary
    // back and no spare is loaded.
    for (int round = 0; round < 3; ++round) {
        const PdfInstancePool::Lease lease = pool->acquireAny();
        QCOMPARE(lease.document(), primary);
    }
    QCOMPARE(pool->instanceCount(), 1);
}

void TestPdfInstancePool::configuredMaximumSerialises()
{
    // With a maximum of 1, a second reader has to wait for the first lease instead of loading an
    // instance.
    const auto pool = makePool(m_path, 1);
    servesOneReaderAtATime(*pool);
}

// Whatever the primary was given, the instances loaded later draw the same pixels.
void TestPdfInstancePool::otherInstancesRenderLikeThePrimary_data()
{
    QTest::addColumn<bool>("antialiasing");
    QTest::addColumn<QColor>("paper");

    QTest::newRow("default") << true << QColor();
    QTest::newRow("no antialiasing") << false << QColor();
    QTest::newRow("paper colour") << true << QColor(255, 240, 200);
}

void TestPdfInstancePool::otherInstancesRenderLikeThePrimary()
{
    QFETCH(bool, antialiasing);
    QFETCH(QColor, paper);

    // Set by hand rather than through makePool, because the primary needs its hints and backend
    // before the pool takes it over.
    qputenv("KESTROVA_PDF_INSTANCES", "4");
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(m_path);
    document->setRenderHint(Poppler::Document::Antialiasing, antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing, antialiasing);
    document->setRenderBackend(Poppler::Document::SplashBackend);
    PdfInstancePool pool(std::move(document), PdfSource::of(m_path));
    qunsetenv("KESTROVA_PDF_INSTANCES");
    // The rows with an invalid QColor leave the paper colour as the primary had it.
    if (paper.isValid()) {
        pool.setPaperColor(paper);
    }

    const PdfInstancePool::Lease first = pool.acquireAny();
    const PdfInstancePool::Lease second = pool.acquireAny();
    QVERIFY(first.document() != second.document());
    const QImage image = renderFirstPage(first);
    QCOMPARE(renderFirstPage(second), image);
    if (paper.isValid()) {
        // Pixel (2, 2) lies in the margin, well before the text that starts 72 points in, so it
        // shows bare paper.
        QCOMPARE(image.pixelColor(2, 2), paper);
    }
    QCOMPARE(second.document()->renderHints().testFlag(Poppler::Document::Antialiasing),
             antialiasing);
}

void TestPdfInstancePool::editMovesEveryReadToThePrimary()
{
    const auto pool = makePool(m_path);
    Poppler::Document* primary = nullptr;
    {
        // acquirePrimary pins the primary, so the acquireAny beside it must load a second
        // instance.
        const PdfInstancePool::Lease first = pool->acquirePrimary();
        const PdfInstancePool::Lease second = pool->acquireAny();
        primary = first.document();
        QVERIFY(second.document() != primary);
        QCOMPARE(pool->instanceCount(), 2);
    }

    pool->markEdited();
    QVERIFY(pool->isEdited());
    // The idle instance went at once.
    QCOMPARE(pool->instanceCount(), 1);

    // A reader now waits for the primary rather than loading another instance.
    std::unique_ptr<Contender> contender;
    {
        // After the edit, acquireAny hands out the primary, and while it is held a second reader
        // waits even though the maximum is 4.
        const PdfInstancePool::Lease lease = pool->acquireAny();
        QCOMPARE(lease.document(), primary);
        contender = std::make_unique<Contender>(pool.get());
        QCOMPARE(contender->documentWithin(200), nullptr);
    }
    QCOMPARE(contender->documentWithin(watchdogMs), primary);
    contender->finish();
    QCOMPARE(pool->instanceCount(), 1);
}

// An instance that was busy during the edit goes when given back; whoever waited for it is handed
// over to the primary.
void TestPdfInstancePool::waiterForAnotherInstanceGetsThePrimaryAfterAnEdit()
{
    // A maximum of 2 makes both contenders wait while both instances are leased.
    const auto pool = makePool(m_path, 2);
    Poppler::Document* primary = nullptr;
    std::unique_ptr<Contender> forPrimary;
    std::unique_ptr<Contender> forOther;
    {
        std::optional<PdfInstancePool::Lease> first(pool->acquireAny());
        std::optional<PdfInstancePool::Lease> second(pool->acquireAny());
        // The first acquireAny on a fresh pool gets the primary, as freeInstancesAreReused shows.
        primary = first->document();
        QCOMPARE(pool->instanceCount(), 2);

        forPrimary = std::make_unique<Contender>(pool.get());
        QCOMPARE(forPrimary->documentWithin(200), nullptr);
        forOther = std::make_unique<Contender>(pool.get());
        QCOMPARE(forOther->documentWithin(200), nullptr);

        // Both instances are leased, so the edit cannot drop the second yet and the count stays at
        // 2.
        pool->markEdited();
        QCOMPARE(pool->instanceCount(), 2);
        // Returning the second instance discards it rather than handing it to the waiting reader,
        // which now waits for the primary still held by first.
        second.reset();
        QCOMPARE(forOther->documentWithin(200), nullptr);
    }
    // Releasing the primary serves both contenders in turn, each giving it back as soon as it gets
    // it.
    QCOMPARE(forPrimary->documentWithin(watchdogMs), primary);
    QCOMPARE(forOther->documentWithin(watchdogMs), primary);
    forPrimary->finish();
    forOther->finish();
    QCOMPARE(pool->instanceCount(), 1);
}

void TestPdfInstancePool::changedFileLoadsNoOtherInstance()
{
    // A copy is changed so the shared file stays intact for the other tests.
    const QString path = m_directory.filePath(QStringLiteral("changing.pdf"));
    QVERIFY(QFile::copy(m_path, path));
    const auto pool = makePool(path);

    QFile file(path);
    // Appending after the pool is built makes the file differ from what the primary loaded, so the
    // pool must not load a second instance from it.
    QVERIFY(file.open(QIODevice::Append));
    file.write("\n% appended after loading\n");
    file.close();

    servesOneReaderAtATime(*pool);
}

void TestPdfInstancePool::lockedDocumentUsesThePrimaryUntilUnlocked()
{
    // The locked fixture shows no pages until it is unlocked.
    const auto pool = makePool(fixture("locked-aes128-ascii.pdf"));
    QVERIFY(pool->isLocked());
    QCOMPARE(pool->numberOfPages(), 0);

    std::unique_ptr<Contender> contender;
    {
        const PdfInstancePool::Lease lease = pool->acquireAny();
        contender = std::make_unique<Contender>(pool.get());
        QCOMPARE(contender->documentWithin(200), nullptr);
        // Poppler's unlock returns false once the document opens; setUnlocked then gives the pool
        // the password and the page count now reported.
        QVERIFY(!lease.document()->unlock("secret", "secret"));
        pool->setUnlocked("secret", lease.document()->numPages());
    }
    // Joining the contender makes sure its lease on the primary is back before new leases are
    // taken.
    contender->finish();
    QVERIFY(!pool->isLocked());

    // Once unlocked, a second instance can be loaded and comes already unlocked, drawing the same
    // page as the primary.
    const PdfInstancePool::Lease first = pool->acquireAny();
    const PdfInstancePool::Lease second = pool->acquireAny();
    QVERIFY(first.document() != second.document());
    QVERIFY(!second.document()->isLocked());
    QCOMPARE(renderFirstPage(second), renderFirstPage(first));
}

void TestPdfInstancePool::contentIsCountedFromTheFileAsLoaded_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("counted");

    // Each row gives the file, the password to unlock with (empty for none), whether the file
    // changes after Poppler loads it, and whether page 0 should be counted.
    QTest::newRow("plain") << m_path << QByteArray() << false << true;
    QTest::newRow("unlocked with a password")
        << fixture("locked-aes128-ascii.pdf") << QByteArray("secret") << false << true;
    // Its pages might no longer be those that Poppler shows.
    QTest::newRow("changed since it was loaded") << m_path << QByteArray() << true << false;
}

// qpdf reads the file with the password that unlocked it, and only while the file is unchanged.
void TestPdfInstancePool::contentIsCountedFromTheFileAsLoaded()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, password);
    QFETCH(bool, changed);
    QFETCH(bool, counted);

    // QFile::copy does not overwrite, so the previous row's copy is removed first.
    const QString copy = m_directory.filePath(QStringLiteral("counted.pdf"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(path, copy));
    // Changed between loading and the pool's first look at the file, which comes at once.
    const PdfSource source = PdfSource::of(copy);
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(copy);
    if (changed) {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n% appended after loading\n");
    }
    const auto pool = std::make_unique<PdfInstancePool>(std::move(document), source);
    if (!password.isEmpty()) {
        const PdfInstancePool::Lease lease = pool->acquirePrimary();
        // Unlocks the primary through a lease and passes the password on with setUnlocked.
        QVERIFY(!lease.document()->unlock(password, password));
        pool->setUnlocked(password, lease.document()->numPages());
    }

    // A counted page must report at least one operation; an uncounted one reports none.
    const PdfContentCosts::Count count = pool->contentCost(0, {});
    QCOMPARE(count.outcome == PdfContentCosts::Outcome::Counted, counted);
    QCOMPARE(count.cost.operations > 0, counted);
    // An index equal to the page count is one past the last page and is never counted.
    QCOMPARE(pool->contentCost(pool->numberOfPages(), {}).outcome,
             PdfContentCosts::Outcome::Uncounted);
}

// Once nothing has been read for the quiet spell, the pool lets go of its spare instances and of
// qpdf's reading of the file; a spare still leased stays until it is given back.
void TestPdfInstancePool::sparesAndTheReaderGoOnceIdle()
{
    // An idle release of 100 ms keeps the quiet spell short against the timeouts below.
    const auto pool = makePool(m_path, 4, std::chrono::milliseconds(100));
    {
        std::optional<PdfInstancePool::Lease> first(pool->acquireAny());
        const PdfInstancePool::Lease second = pool->acquireAny();
        QCOMPARE(pool->instanceCount(), 2);
        // Counting page 0 opens the qpdf reader, which keeps counting ahead until page 2, the
        // last, is counted too.
        QCOMPARE(pool->contentCost(0, {}).outcome, PdfContentCosts::Outcome::Counted);
        QVERIFY(pool->isContentReaderOpen());
        QTRY_VERIFY_WITH_TIMEOUT(pool->isContentCounted(2), watchdogMs);
        // With first returned, only second is leased; the reader still closes after the quiet
        // spell, but the leased spare stays loaded.
        first.reset();

        QTRY_VERIFY_WITH_TIMEOUT(!pool->isContentReaderOpen(), watchdogMs);
        QCOMPARE(pool->instanceCount(), 2);
        QCOMPARE(second.document()->numPages(), 3);
    }
    // Once second is returned and the spell passes, the spare goes, leaving the primary.
    QTRY_COMPARE_WITH_TIMEOUT(pool->instanceCount(), 1, watchdogMs);

    // The pages keep their costs, counted at once or ahead, without reading the file again.
    for (int page = 0; page < 3; ++page) {
        QCOMPARE(pool->contentCost(page, {}).outcome, PdfContentCosts::Outcome::Counted);
    }
    // None of these lookups reopened the reader.
    QVERIFY(!pool->isContentReaderOpen());
}

// Nothing is trimmed while an instance is leased, even once the pool's quiet spell has let go of
// the reader; the trim follows the spares' going, and the closing of the document asks for one.
void TestPdfInstancePool::freedMemoryGoesBackOnceNothingIsRead()
{
    // The trim callback runs on another thread; the mutex guards observed so the callback reads
    // the instance count only while the pool exists, recording it at each trim.
    std::mutex observing;
    const PdfInstancePool* observed = nullptr;
    std::atomic<int> trims {0};
    std::atomic<int> instancesAtTrim {0};
    IdleTrim trim(std::chrono::milliseconds(100), [&] {
        const std::lock_guard<std::mutex> locker(observing);
        ++trims;
        instancesAtTrim = observed != nullptr ? observed->instanceCount() : 0;
    });
    qputenv("KESTROVA_PDF_INSTANCES", "4");
    auto pool
        = std::make_unique<PdfInstancePool>(Poppler::Document::load(m_path), PdfSource::of(m_path),
                                            std::chrono::milliseconds(100), trim);
    qunsetenv("KESTROVA_PDF_INSTANCES");
    {
        const std::lock_guard<std::mutex> locker(observing);
        // Published under the mutex, so a trim sees either null or the finished pool.
        observed = pool.get();
    }
    {
        const PdfInstancePool::Lease first = pool->acquireAny();
        {
            const PdfInstancePool::Lease second = pool->acquireAny();
            QCOMPARE(pool->instanceCount(), 2);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!pool->isContentReaderOpen(), watchdogMs);
        // The reader has closed, but first is still leased, so no trim has run.
        QCOMPARE(trims.load(), 0);
    }
    // After the last lease returns, a trim comes with only the primary left, so it followed the
    // spare's going.
    QTRY_VERIFY_WITH_TIMEOUT(trims.load() > 0 && instancesAtTrim.load() == 1, watchdogMs);

    int beforeClosing = 0;
    {
        const std::lock_guard<std::mutex> locker(observing);
        // Cleared before the pool is destroyed so a trim during or after destruction does not read
        // it; beforeClosing lets the next check look for the trim that closing asks for.
        observed = nullptr;
        beforeClosing = trims;
    }
    pool.reset();
    QTRY_VERIFY_WITH_TIMEOUT(trims.load() > beforeClosing, watchdogMs);
}

ZELMORA_TEST_MAIN(TestPdfInstancePool)
#include "tst_pdfinstancepool.moc"
