/*
 * Checks that a PDF loaded with KESTROVA_PDF_INSTANCES set to "4" reads the same as one loaded
 * with it set to "1", while edits and reloads run at the same time. A single-instance pass first
 * records each page's readings before and after typing into the form field "name". The test then
 * reads the pages of a four-instance document on four threads and reloads the file on a fifth.
 * Meanwhile the GUI thread makes the same edit once the readers have done some reads. Each
 * mismatch is collected in a mutex-guarded list, and the list must be empty at the end.
 */
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/model/pdf/interactivefixture.h"
#include "viewer/model/document.h"
#include "viewer/model/formfield.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <atomic>
#include <memory>
#include <vector>

#include <QLineEdit>
#include <QMutex>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

using namespace zelmora;

class TestPdfConcurrentEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void readsEditsAndReloadsMatchOneInstance();

private:
    QTemporaryDir m_directory;
    QString m_fixture;
};

namespace {

// Must equal the fixture's page count; the test verifies this on the single-instance document
// before any thread starts.
constexpr int pageCount = 2;
constexpr int readerCount = 4;

// Everything read from one page, in a form that compares exactly.
struct PageReadings
{
    QImage image;
    QImage tile;
    QList<QRectF> matches;
    QString text;

    bool operator==(const PageReadings& other) const
    {
        return image == other.image && tile == other.tile && matches == other.matches
            && text == other.text;
    }
};

PageReadings read(const Model::Page& page)
{
    // Renders the whole page at 72 dpi and a 300 by 200 tile at 144 dpi rotated by 90 degrees. It
    // also takes the matches for "page" and the text of a 612 by 792 area.
    return {page.render(72, 72, Rotation0, QRect()),
            page.render(144, 144, Rotation90, QRect(100, 100, 300, 200)),
            page.search(QStringLiteral("page"), false, false),
            page.textFromTextBoxes(QRectF(0, 0, 612, 792))};
}

std::unique_ptr<Model::Document> load(const QString& path, const char* instances)
{
    // The variable is set only around the load and unset right after, so it affects this one
    // document and no later load.
    qputenv("KESTROVA_PDF_INSTANCES", instances);
    const QSettings settings;
    std::unique_ptr<Model::Document> document(loadPdfDocument(path, settings));
    qunsetenv("KESTROVA_PDF_INSTANCES");
    return document;
}

// Opens every page of the document; the caller owns the returned pages.
std::vector<std::unique_ptr<Model::Page>> pagesOf(const Model::Document& document)
{
    std::vector<std::unique_ptr<Model::Page>> pages;
    for (int index = 0; index < document.numberOfPages(); ++index) {
        pages.emplace_back(document.page(index));
    }
    return pages;
}

// Types into the text field "name" of the first page through its editing widget, as a user would.
bool editName(Model::Page& page, const QString& text)
{
    // The field list is owned here and freed by qDeleteAll below. Only the first field named
    // "name" whose widget is a QLineEdit is edited. The function returns false when the page has
    // no such field.
    const QList<Model::FormField*> fields = page.formFields();
    bool edited = false;
    for (Model::FormField* field : fields) {
        if (!edited && field->name() == QLatin1String("name")) {
            const std::unique_ptr<QWidget> widget(field->createWidget());
            if (auto* lineEdit = qobject_cast<QLineEdit*>(widget.get())) {
                lineEdit->setText(text);
                edited = true;
            }
        }
    }
    qDeleteAll(fields);
    return edited;
}

// What the readers saw that differs from the single-instance run; thread-safe.
class Mismatches
{
public:
    void add(const QString& what)
    {
        const QMutexLocker locker(&m_mutex);
        m_list.append(what);
    }

    QStringList list() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_list;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_list;
};

} // namespace

void TestPdfConcurrentEdits::initTestCase()
{
    QVERIFY(m_directory.isValid());
    m_fixture = Test::writeInteractiveFixture(m_directory.path());
    QVERIFY(!m_fixture.isEmpty());
}

void TestPdfConcurrentEdits::cleanup()
{
    // Also clears the variable after each test function, so it cannot carry over into other tests.
    qunsetenv("KESTROVA_PDF_INSTANCES");
}

// Readers render, search and read text on several threads while the GUI thread edits a form
// field and another thread reloads the file again and again. A read that began after the edit
// must show it; one that began before may show either state; a reloaded document shows the file.
void TestPdfConcurrentEdits::readsEditsAndReloadsMatchOneInstance()
{
    std::vector<PageReadings> before;
    std::vector<PageReadings> after;
    {
        // The reference readings are taken in their own scope, so the single-instance document and
        // its pages are destroyed before the four-instance one is loaded.
        const std::unique_ptr<Model::Document> single = load(m_fixture, "1");
        QVERIFY(single);
        const std::vector<std::unique_ptr<Model::Page>> pages = pagesOf(*single);
        QCOMPARE(int(pages.size()), pageCount);
        for (const auto& page : pages) {
            before.push_back(read(*page));
        }
        QVERIFY(editName(*pages.front(), QStringLiteral("Grace Hopper")));
        for (const auto& page : pages) {
            after.push_back(read(*page));
        }
    }
    QVERIFY(!before.front().image.isNull());
    // If the edit changed nothing visible on the first page, the before and after checks could not
    // tell the states apart.
    QVERIFY(!(before.front() == after.front()));
    QVERIFY(!before.back().matches.isEmpty());

    const std::unique_ptr<Model::Document> document = load(m_fixture, "4");
    QVERIFY(document);
    const std::vector<std::unique_ptr<Model::Page>> pages = pagesOf(*document);

    std::atomic<bool> edited {false};
    std::atomic<bool> stop {false};
    std::atomic<int> readsBefore {0};
    std::atomic<int> readsAfter {0};
    std::atomic<int> reloads {0};
    Mismatches mismatches;

    std::vector<std::unique_ptr<QThread>> threads;
    for (int reader = 0; reader < readerCount; ++reader) {
        threads.emplace_back(QThread::create([&, reader] {
            // Starting the round at the reader's number spreads the readers over the pages:
            // readers 0 and 2 begin on page 0, and readers 1 and 3 begin on page 1.
            for (int round = reader; !stop.load(); ++round) {
                const int index = round % pageCount;
                // The flag is loaded before the read starts. Seeing true therefore means the edit
                // had already finished, because the main thread stores the flag only after
                // editName returns.
                const bool afterEdit = edited.load();
                const PageReadings readings = read(*pages.at(std::size_t(index)));
                // The || binds tighter than ?:, so after the edit only the after state matches.
                // Before the edit, either state matches.
                const bool matches = afterEdit ? readings == after.at(std::size_t(index))
                                               : readings == before.at(std::size_t(index))
                        || readings == after.at(std::size_t(index));
                if (!matches) {
                    mismatches.add(QStringLiteral("page %1 read %2 the edit")
                                       .arg(index + 1)
                                       .arg(afterEdit ? "after" : "before"));
                }
                ++(afterEdit ? readsAfter : readsBefore);
            }
        }));
    }
    threads.emplace_back(QThread::create([&] {
        while (!stop.load()) {
            // Each pass loads a fresh document and destroys it at the end of the iteration. Since
            // the edit happens only in memory, every reloaded page must match the state from
            // before the edit.
            const std::unique_ptr<Model::Document> reloaded = load(m_fixture, "4");
            const std::vector<std::unique_ptr<Model::Page>> reloadedPages = pagesOf(*reloaded);
            for (int index = 0; index < pageCount; ++index) {
                if (!(read(*reloadedPages.at(std::size_t(index)))
                      == before.at(std::size_t(index)))) {
                    mismatches.add(QStringLiteral("reloaded page %1").arg(index + 1));
                }
            }
            ++reloads;
        }
    }));
    for (const auto& thread : threads) {
        thread->start();
    }

    // At least four reads per reader must happen before the edit, so the concurrent reads really
    // overlap the unedited state.
    QTRY_VERIFY_WITH_TIMEOUT(readsBefore.load() >= 4 * readerCount, zelmora::Test::tryTimeoutMs);
    QVERIFY(editName(*pages.front(), QStringLiteral("Grace Hopper")));
    edited.store(true);
    QTRY_VERIFY_WITH_TIMEOUT(readsAfter.load() >= 4 * readerCount && reloads.load() >= 3,
                             zelmora::Test::tryTimeoutMs);
    // Every thread loop checks stop, so the threads end after their current iteration and the
    // waits below return.
    stop.store(true);
    for (const auto& thread : threads) {
        thread->wait();
    }

    // Comparing against an empty list makes a failure print every mismatch.
    QCOMPARE(mismatches.list(), QStringList());
}

ZELMORA_TEST_MAIN(TestPdfConcurrentEdits)
#include "tst_pdfconcurrentedits.moc"
