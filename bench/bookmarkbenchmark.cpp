// Times the bookmark store and the bookmark manager over a large bookmarks file: 10,000 bookmarks
// spread over 1,000 document names. Measured: opening the manager the first time (the file is
// read and parsed) and again (the store holds the file in memory), adding a bookmark (the change
// in memory, until the call returns; the file is written in the background), and opening the
// manager after the file changed on disk, each against a budget of 50 ms. Adding is timed once
// with each write finished before the next change, as a person adds bookmarks, and once in a burst
// whose changes meet a write still running. How long the background write takes, from the add's
// return until the file is on disk, is reported beside; the run waits for the last write and
// reads the file back before it rewrites the file as another program would. An opening is timed as
// the user waits for it: from the command until the dialog is shown, laid out and its tree painted;
// the time until the dialog has every row in its tree, which it completes while shown, is reported
// beside. Reading the file is reported on its own.

#include "bench/benchenvironment.h"
#include "common/productconstants.h"
#include "main/bookmarklistdialog.h"
#include "main/bookmarkstore.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTreeView>

namespace {

constexpr int documents = 1000;
constexpr int bookmarksPerDocument = 10;
constexpr int additions = 20;
// Enough for the manager to show a scroll bar.
constexpr int setUpBookmarks = 40;
constexpr double budgetMs = 50.0;

QString bookmarksPath()
{
    return QDir::homePath() + CONFIG_DIR + BookmarkStore::filePrefix()
        + QStringLiteral("_bookmarks.json");
}

bool writeBookmarksFile()
{
    QJsonArray entries;
    for (int document = 0; document < documents; ++document) {
        QJsonArray children;
        for (int bookmark = 0; bookmark < bookmarksPerDocument; ++bookmark) {
            children.append(
                QJsonObject {{QStringLiteral("title"),
                              QStringLiteral("Chapter %1 of the document").arg(bookmark)},
                             {QStringLiteral("page"), bookmark * 7 + 1}});
        }
        entries.append(QJsonObject {
            {QStringLiteral("fileName"), QStringLiteral("document-%1.djvu").arg(document)},
            {QStringLiteral("children"), children}});
    }
    QFile file(bookmarksPath());
    return QDir().mkpath(QDir::homePath() + CONFIG_DIR) && file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(QJsonObject {{QStringLiteral("bookmarks"), entries}}).toJson())
        > 0;
}

// Tells when a widget has been painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }

    bool painted() const { return m_painted; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            m_painted = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};

void report(const char* what, double ms)
{
    std::printf("%-42s %8.1f ms  %s\n", what, ms, ms < budgetMs ? "within 50 ms" : "OVER 50 ms");
}

void reportBeside(const char* what, double ms)
{
    std::printf("%-42s %8.1f ms\n", what, ms);
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median and the slowest of times, which it sorts.
std::pair<double, double> medianAndSlowest(std::vector<double>& times)
{
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), times.back()};
}

// Adds the bookmark and returns the time until the call returned.
double timedAdd(int addition)
{
    QElapsedTimer timer;
    timer.start();
    BookmarkStore::add(BookmarkStore::filePrefix(),
                       QStringLiteral("document-%1.djvu").arg(addition * 37 % documents),
                       500 + addition, QStringLiteral("Added %1").arg(addition));
    return elapsedMs(timer);
}

// The number of bookmarks in the file on disk; -1 when it cannot be read.
qsizetype bookmarksOnDisk()
{
    QFile file(bookmarksPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    qsizetype count = 0;
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll())
                                   .object()
                                   .value(QStringLiteral("bookmarks"))
                                   .toArray();
    for (const QJsonValue& entry : entries) {
        count += entry[QStringLiteral("children")].toArray().size();
    }
    return count;
}

// Shows the manager and returns once its tree has been painted; returns the tree.
const QTreeView* showUntilPainted(BookmarkListDialog& dialog)
{
    const auto* tree = dialog.findChild<QTreeView*>();
    const PaintWatch treePaint(tree->viewport());
    dialog.show();
    while (!treePaint.painted()) {
        QCoreApplication::processEvents();
    }
    return tree;
}

// Opens the manager and reports the time until its tree is painted, the wait of the user, and
// the time until every file's row is in the tree, which the dialog completes while shown.
void openManager(const char* what)
{
    QElapsedTimer timer;
    timer.start();
    BookmarkListDialog dialog({});
    const QTreeView* tree = showUntilPainted(dialog);
    report(what, elapsedMs(timer));
    while (tree->model()->rowCount() < documents) {
        QCoreApplication::processEvents();
    }
    reportBeside("  every row in the tree", elapsedMs(timer));
    dialog.close();
}

} // namespace

int main(int argc, char* argv[])
{
    const zelmora::Bench::BenchEnvironment environment;
    QApplication application(argc, argv);
    {
        // Widgets, styles and fonts are set up once per process, whatever the dialog shows. That
        // includes the first painting of a scroll bar, which costs tens of milliseconds; the
        // manager can be opened only over a document tab, whose view has painted its own before.
        QDir().mkpath(QDir::homePath() + CONFIG_DIR);
        for (int page = 1; page <= setUpBookmarks; ++page) {
            BookmarkStore::add(BookmarkStore::filePrefix(), QStringLiteral("set-up.djvu"), page,
                               QStringLiteral("Set-up %1").arg(page));
        }
        // The file is replaced below, after the last of these writes.
        BookmarkStore::flush(BookmarkStore::filePrefix());
        QElapsedTimer timer;
        timer.start();
        BookmarkListDialog setUp({});
        const QTreeView* tree = showUntilPainted(setUp);
        reportBeside("set-up: a first manager with a scroll bar", elapsedMs(timer));
        if (!tree->verticalScrollBar()->isVisible()) {
            std::fprintf(stderr, "the set-up shows no scroll bar\n");
            return 1;
        }
    }

    if (!writeBookmarksFile()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(bookmarksPath()));
        return 1;
    }
    std::printf("%d bookmarks over %d documents, file of %.1f KB\n",
                documents * bookmarksPerDocument, documents,
                double(QFileInfo(bookmarksPath()).size()) / 1024.0);

    QElapsedTimer reading;
    reading.start();
    const qsizetype entries = BookmarkStore::load(BookmarkStore::filePrefix())
                                  .value(QStringLiteral("bookmarks"))
                                  .toArray()
                                  .size();
    report("reading the file", elapsedMs(reading));
    if (entries != documents) {
        std::fprintf(stderr, "read %lld documents\n", qlonglong(entries));
        return 1;
    }
    openManager("opening the manager");
    openManager("opening the manager again");

    // One change at a time: each write is on disk before the next change.
    std::vector<double> times;
    std::vector<double> writes;
    for (int addition = 0; addition < additions; ++addition) {
        times.push_back(timedAdd(addition));
        QElapsedTimer writing;
        writing.start();
        BookmarkStore::flush(BookmarkStore::filePrefix());
        writes.push_back(elapsedMs(writing));
    }
    const auto [median, slowest] = medianAndSlowest(times);
    report("adding a bookmark, median", median);
    report("adding a bookmark, slowest", slowest);
    const auto [writeMedian, writeSlowest] = medianAndSlowest(writes);
    reportBeside("  background write, median", writeMedian);
    reportBeside("  background write, slowest", writeSlowest);

    // A burst: the changes meet the write of the one before.
    times.clear();
    for (int addition = additions; addition < 2 * additions; ++addition) {
        times.push_back(timedAdd(addition));
    }
    QElapsedTimer writing;
    writing.start();
    BookmarkStore::flush(BookmarkStore::filePrefix());
    const auto [burstMedian, burstSlowest] = medianAndSlowest(times);
    report("adding in a burst, median", burstMedian);
    report("adding in a burst, slowest", burstSlowest);
    reportBeside("  until the last write is on disk", elapsedMs(writing));

    const qsizetype expected = qsizetype(documents) * bookmarksPerDocument + 2 * additions;
    if (bookmarksOnDisk() != expected) {
        std::fprintf(stderr, "the file holds %lld bookmarks, not %lld\n",
                     qlonglong(bookmarksOnDisk()), qlonglong(expected));
        return 1;
    }
    openManager("opening the manager after the additions");

    // Another program rewrites the file: the next opening reads it again.
    if (!QFile::remove(bookmarksPath()) || !writeBookmarksFile()) {
        return 1;
    }
    openManager("opening the manager, file changed on disk");
    return 0;
}
