// Times the bookmark store and the bookmark manager over a large bookmarks file: 10,000 bookmarks
// spread over 1,000 document names. Measured: opening the manager the first time (the file is
// read and parsed) and again (the store holds the file in memory), adding a bookmark (the change
// and the rewrite of the whole file), and opening the manager after the file changed on disk, each
// against a budget of 50 ms. Reading the file is reported on its own.

#include "bench/benchenvironment.h"
#include "common/productconstants.h"
#include "main/bookmarklistdialog.h"
#include "main/bookmarkstore.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int documents = 1000;
constexpr int bookmarksPerDocument = 10;
constexpr int additions = 20;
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

double openManagerMs()
{
    QElapsedTimer timer;
    timer.start();
    const BookmarkListDialog dialog({});
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char* what, double ms)
{
    std::printf("%-42s %8.1f ms  %s\n", what, ms, ms < budgetMs ? "within 50 ms" : "OVER 50 ms");
}

} // namespace

int main(int argc, char* argv[])
{
    const zelmora::Bench::BenchEnvironment environment;
    QApplication application(argc, argv);
    {
        // Widgets, styles and fonts are set up once per process, whatever the dialog shows.
        const BookmarkListDialog warmUp({});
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
    report("reading the file", double(reading.nsecsElapsed()) / 1e6);
    if (entries != documents) {
        std::fprintf(stderr, "read %lld documents\n", qlonglong(entries));
        return 1;
    }
    report("opening the manager", openManagerMs());
    report("opening the manager again", openManagerMs());

    std::vector<double> times;
    for (int addition = 0; addition < additions; ++addition) {
        QElapsedTimer timer;
        timer.start();
        BookmarkStore::add(BookmarkStore::filePrefix(),
                           QStringLiteral("document-%1.djvu").arg(addition * 37 % documents),
                           500 + addition, QStringLiteral("Added %1").arg(addition));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    report("adding a bookmark, median", times.at(times.size() / 2));
    report("adding a bookmark, slowest", times.back());
    report("opening the manager after the additions", openManagerMs());

    // Another program rewrites the file: the next opening reads it again.
    if (!QFile::remove(bookmarksPath()) || !writeBookmarksFile()) {
        return 1;
    }
    report("opening the manager, file changed on disk", openManagerMs());
    return 0;
}
