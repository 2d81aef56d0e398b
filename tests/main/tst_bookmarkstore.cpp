/*
 * Tests of BookmarkStore's static calls (add, remove, rename, save, load and flush) against the
 * bookmarks JSON file in the product folder under the home folder. Each test checks the file's
 * exact bytes, what load returns and which other files appear beside it. init wipes the product
 * folder and recreates only the Config folder; cleanup flushes any pending write and gives the
 * owner back full rights on the folder. Data-driven rows carry changes as Operation functions, so
 * one test body can run many call sequences. MessageBoxCloser gathers the texts of message boxes
 * shown, and WriteFailureFixture arranges writes that fail.
 */
#include "common/productconstants.h"
#include "main/bookmarkstore.h"
#include "tests/main/bookmarktestsupport.h"
#include "tests/main/writefailurefixture.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"

#include <algorithm>
#include <functional>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

using Operation = std::function<void()>;
// Registers std::function<void()> with Qt's meta-type system, which QTest::addColumn<Operation>
// and QFETCH need to store a callable in a test row; without it those lines would not compile.
Q_DECLARE_METATYPE(Operation)

using namespace zelmora::Test;

// Every test starts from a product folder that holds only the Config folder, as start-up leaves
// it, and builds the bookmarks file it needs by hand.
class TestBookmarkStore : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before, and cleanup after, every test function and every data row of it,
    // so no row sees files left by another.
    void init();
    void cleanup();

    // Each _data slot adds named rows, and QtTest runs the slot of the same name without the
    // suffix once per row. Slots run in the order declared here.
    void writesExactJson_data();
    void writesExactJson();
    void addressesTheExactBookmarkOnAPage_data();
    void addressesTheExactBookmarkOnAPage();
    void keepsUnknownKeys_data();
    void keepsUnknownKeys();
    void readsOddPagesAsZero_data();
    void readsOddPagesAsZero();
    void storesBesideTheConfigFolder();
    void createsNoFolder();
    void sharesBookmarksByFileName();
    void keepsAnUnreadableFileAside_data();
    void keepsAnUnreadableFileAside();
    void keepsEachUnreadableFileUnderItsOwnName();
    void keepsPlaceMarkersInTheNameOfAFileKeptAside();
    void readsRegularFilesWithinTheBoundOnly_data();
    void readsRegularFilesWithinTheBoundOnly();
    void readsAFileChangedOnDiskAgain();
    void writesNothingWhenTheFileCannotBeKeptAside_data();
    void writesNothingWhenTheFileCannotBeKeptAside();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void endsWithTheLastOfQuickChanges_data();
    void endsWithTheLastOfQuickChanges();
    void keepsAChangeMadeWhileAWriteRuns();
    // Last: it runs and ends the application's event loop.
    void writesAPendingChangeWhenTheProgramEnds_data();
    void writesAPendingChangeWhenTheProgramEnds();
};

namespace {

// Passed to every store call so that the store and the helpers below address the same file.
// storesBesideTheConfigFolder expects it to be empty, which matches the fixed name in
// bookmarksPath.
const QString prefix = BookmarkStore::filePrefix();

QString productFolder()
{
    // The folder that init wipes: it holds the Config folder and, beside it, the bookmarks file
    // and anything the store sets aside.
    return QDir::homePath() + QStringLiteral("/AppData/Roaming/Varnholt/Brisquel");
}

QString bookmarksPath()
{
    // The Config folder's name joined to "_bookmarks.json", so the file lies beside that folder,
    // not inside it.
    return productFolder() + QStringLiteral("/Config_bookmarks.json");
}

bool runningAsRoot()
{
    // An effective user id of 0 ignores permission bits, so tests that rely on an unreadable file
    // or a read-only folder skip in that case.
    return geteuid() == 0;
}

// The names of the files in the product folder besides the Config folder and the bookmarks file.
QStringList otherFiles()
{
    // Hidden and System are included so that dot files and, on Unix, links whose target is missing
    // or is a device are listed too; a link set aside by the store must be counted.
    QStringList names
        = QDir(productFolder())
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // With both known names removed, an empty list means the store left neither a temporary file
    // nor a copy set aside.
    names.removeAll(QStringLiteral("Config"));
    names.removeAll(QStringLiteral("Config_bookmarks.json"));
    return names;
}

// Compact form with its keys in alphabetical order, the order QJsonObject keeps, so a rewrite of
// the same content differs from it only in layout.
const QByteArray oneBookmark
    = R"({"bookmarks":[{"children":[{"page":3,"title":"Intro"}],"fileName":"a.djvu"}]})";

// The exact bytes QJsonDocument::Indented produces for oneBookmark, four spaces per level and a
// closing newline; tests expect the store to write this form.
const QByteArray oneBookmarkIndented = R"({
    "bookmarks": [
        {
            "children": [
                {
                    "page": 3,
                    "title": "Intro"
                }
            ],
            "fileName": "a.djvu"
        }
    ]
}
)";

// An empty array as Indented output writes it, with its brackets on separate lines.
const QByteArray noBookmarksIndented = R"({
    "bookmarks": [
    ]
}
)";

// Two entries of one file name, as a hand edit or another program may leave them.
const QByteArray twoEntries = R"({"bookmarks":[
    {"children":[{"page":3,"title":"Intro"}],"fileName":"a.djvu"},
    {"children":[{"page":5,"title":"End"}],"fileName":"a.djvu"}]})";

// A root large enough that writing it takes a while: many files of many bookmarks.
QJsonObject largeRoot()
{
    // 2000 entries named "0.djvu" to "1999.djvu", each with 10 bookmarks, so 20000 bookmarks in
    // all. No name equals "a.djvu" or "b.djvu", so those entries stay separate from it.
    QJsonArray entries;
    for (int file = 0; file < 2000; ++file) {
        QJsonArray children;
        for (int page = 1; page <= 10; ++page) {
            children.append(QJsonObject {{QStringLiteral("title"), QStringLiteral("Chapter")},
                                         {QStringLiteral("page"), page}});
        }
        entries.append(
            QJsonObject {{QStringLiteral("fileName"), QStringLiteral("%1.djvu").arg(file)},
                         {QStringLiteral("children"), children}});
    }
    return QJsonObject {{QStringLiteral("bookmarks"), entries}};
}

} // namespace

void TestBookmarkStore::init()
{
    // Removing the whole product folder also clears copies set aside by the previous test. mkpath
    // then recreates the Config folder together with the product folder that holds it.
    QDir(productFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(QDir::homePath() + CONFIG_DIR));
}

void TestBookmarkStore::cleanup()
{
    // A change still being written must not reach the next test's folder.
    BookmarkStore::flush(prefix);
    // Rows that make the product folder read-only must not leave it so; without rights restored,
    // the next init could not empty the folder.
    QFile::setPermissions(productFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestBookmarkStore::writesExactJson_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("after");

    // Each factory captures its arguments by value, so the Operation stored in a row keeps its own
    // copies once this function returns.
    const auto adding = [](const QString& fileName, int page, const QString& title) {
        return Operation([=] { BookmarkStore::add(prefix, fileName, page, title); });
    };
    const auto removing = [](const QString& fileName, int page, const QString& title) {
        return Operation([=] { BookmarkStore::remove(prefix, fileName, page, title); });
    };
    const auto renaming = [](const QString& fileName, int page, const QString& title,
                             const QString& newTitle) {
        return Operation([=] { BookmarkStore::rename(prefix, fileName, page, title, newTitle); });
    };

    // A null QByteArray in the first column means no file is written before the operation;
    // writesExactJson tests isNull, so an empty but non-null array would still be written.
    QTest::newRow("add to a missing file")
        << QByteArray() << adding(QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"))
        << oneBookmarkIndented;
    // The new title on page 3 is appended after the existing one in the same entry, so stored
    // order is the order of the adds.
    QTest::newRow("add another title on the same page")
        << oneBookmark << adding(QStringLiteral("a.djvu"), 3, QStringLiteral("Summary"))
        << QByteArray(R"({
    "bookmarks": [
        {
            "children": [
                {
                    "page": 3,
                    "title": "Intro"
                },
                {
                    "page": 3,
                    "title": "Summary"
                }
            ],
            "fileName": "a.djvu"
        }
    ]
}
)");
    // The file is rewritten in indented form even though its content is unchanged, which shows a
    // write took place.
    QTest::newRow("add an existing bookmark keeps one and still writes")
        << oneBookmark << adding(QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"))
        << oneBookmarkIndented;
    // File names are matched case by case: "A.djvu" does not find "a.djvu" and gets its own entry
    // at the end of the array.
    QTest::newRow("add for a name differing in letter case")
        << oneBookmark << adding(QStringLiteral("A.djvu"), 1, QStringLiteral("Cover"))
        << QByteArray(R"({
    "bookmarks": [
        {
            "children": [
                {
                    "page": 3,
                    "title": "Intro"
                }
            ],
            "fileName": "a.djvu"
        },
        {
            "children": [
                {
                    "page": 1,
                    "title": "Cover"
                }
            ],
            "fileName": "A.djvu"
        }
    ]
}
)");
    // An entry left with no bookmarks is dropped, so the array becomes empty rather than holding
    // an entry with empty children.
    QTest::newRow("remove the last bookmark removes the entry")
        << oneBookmark << removing(QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"))
        << noBookmarksIndented;
    // Page -1 removes the file name's whole entry, both bookmarks here, whatever title is given.
    QTest::newRow("remove page -1 removes the entry whatever the title")
        << QByteArray(R"({"bookmarks":[{"children":[{"page":3,"title":"Intro"},)"
                      R"({"page":9,"title":"End"}],"fileName":"a.djvu"}]})")
        << removing(QStringLiteral("a.djvu"), -1, QStringLiteral("unrelated"))
        << noBookmarksIndented;
    // The file keeps its compact bytes, which shows it was not rewritten.
    QTest::newRow("remove of a missing bookmark writes nothing")
        << oneBookmark << removing(QStringLiteral("a.djvu"), 4, QStringLiteral("Intro"))
        << oneBookmark;
    QTest::newRow("remove of an unknown file name writes nothing")
        << oneBookmark << removing(QStringLiteral("b.djvu"), -1, QString()) << oneBookmark;
    // "End" on page 5 lies in the second "a.djvu" entry; a remove that stops at the first entry
    // finds nothing there, so the file stays as written.
    QTest::newRow("remove looks only at the first entry of a file name")
        << twoEntries << removing(QStringLiteral("a.djvu"), 5, QStringLiteral("End")) << twoEntries;
    QTest::newRow("rename") << oneBookmark
                            << renaming(QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"),
                                        QStringLiteral("Start"))
                            << QByteArray(oneBookmarkIndented).replace("Intro", "Start");
    // A null QString becomes an empty title, which appears as "" in the file.
    QTest::newRow("rename to an empty title")
        << oneBookmark << renaming(QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"), QString())
        << QByteArray(oneBookmarkIndented).replace("Intro", "");
    // Here the bookmark found lies in the second entry, so rename goes past the first entry with
    // the same name, unlike remove above.
    QTest::newRow("rename walks every entry of a file name")
        << twoEntries
        << renaming(QStringLiteral("a.djvu"), 5, QStringLiteral("End"), QStringLiteral("Finish"))
        << QByteArray(R"({
    "bookmarks": [
        {
            "children": [
                {
                    "page": 3,
                    "title": "Intro"
                }
            ],
            "fileName": "a.djvu"
        },
        {
            "children": [
                {
                    "page": 5,
                    "title": "Finish"
                }
            ],
            "fileName": "a.djvu"
        }
    ]
}
)");
    QTest::newRow("rename of a missing bookmark writes nothing")
        << oneBookmark
        << renaming(QStringLiteral("a.djvu"), 3, QStringLiteral("Other"), QStringLiteral("Start"))
        << oneBookmark;
    // No "bookmarks" array is created just to be searched; the root stays as it is and is not
    // rewritten.
    QTest::newRow("rename without a bookmarks key writes nothing")
        << QByteArray(R"({"other":1})")
        << renaming(QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"), QStringLiteral("Start"))
        << QByteArray(R"({"other":1})");
}

void TestBookmarkStore::writesExactJson()
{
    QFETCH(QByteArray, before);
    QFETCH(Operation, operation);
    QFETCH(QByteArray, after);

    if (!before.isNull()) {
        QVERIFY(writeFile(bookmarksPath(), before));
    }
    operation();
    // The comparison is made once the write the operation asked for has finished, not while it may
    // still be pending.
    BookmarkStore::flush(prefix);
    QCOMPARE(readFile(bookmarksPath()), after);
    // No temporary file or copy set aside may remain after a successful write or a skipped one.
    QCOMPARE(otherFiles(), QStringList());
}

void TestBookmarkStore::addressesTheExactBookmarkOnAPage_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("bookmarks");

    const QString a = QStringLiteral("a.djvu");
    // Two titles share page 3 and one lies on page 4; each row shows that remove and rename match
    // page and title together, never one of them alone.
    QTest::newRow("remove the first")
        << Operation([=] { BookmarkStore::remove(prefix, a, 3, QStringLiteral("First")); })
        << QStringList {QStringLiteral("3:Second"), QStringLiteral("4:Other")};
    QTest::newRow("remove the second")
        << Operation([=] { BookmarkStore::remove(prefix, a, 3, QStringLiteral("Second")); })
        << QStringList {QStringLiteral("3:First"), QStringLiteral("4:Other")};
    // "Second" exists only on page 3, so asking for it on page 4 changes nothing.
    QTest::newRow("remove a title of another page")
        << Operation([=] { BookmarkStore::remove(prefix, a, 4, QStringLiteral("Second")); })
        << QStringList {QStringLiteral("3:First"), QStringLiteral("3:Second"),
                        QStringLiteral("4:Other")};
    QTest::newRow("rename the first")
        << Operation([=] {
               BookmarkStore::rename(prefix, a, 3, QStringLiteral("First"), QStringLiteral("New"));
           })
        << QStringList {QStringLiteral("3:New"), QStringLiteral("3:Second"),
                        QStringLiteral("4:Other")};
    QTest::newRow("rename the second")
        << Operation([=] {
               BookmarkStore::rename(prefix, a, 3, QStringLiteral("Second"), QStringLiteral("New"));
           })
        << QStringList {QStringLiteral("3:First"), QStringLiteral("3:New"),
                        QStringLiteral("4:Other")};
    QTest::newRow("rename a title of another page")
        << Operation([=] {
               BookmarkStore::rename(prefix, a, 4, QStringLiteral("First"), QStringLiteral("New"));
           })
        << QStringList {QStringLiteral("3:First"), QStringLiteral("3:Second"),
                        QStringLiteral("4:Other")};
}

void TestBookmarkStore::addressesTheExactBookmarkOnAPage()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, bookmarks);

    // The three adds build the list that every row starts from, in the "page:title" form
    // bookmarksOf returns.
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("First"));
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Second"));
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 4, QStringLiteral("Other"));
    operation();
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), bookmarks);
}

void TestBookmarkStore::keepsUnknownKeys_data()
{
    QTest::addColumn<Operation>("operation");

    const QString a = QStringLiteral("a.djvu");
    // Each row changes the file in a different way; the test then checks that keys the store does
    // not use survive at each level of the JSON.
    QTest::newRow("add to the entry")
        << Operation([=] { BookmarkStore::add(prefix, a, 7, QStringLiteral("New")); });
    QTest::newRow("add a new entry") << Operation(
        [=] { BookmarkStore::add(prefix, QStringLiteral("c.djvu"), 1, QStringLiteral("New")); });
    QTest::newRow("remove a bookmark")
        << Operation([=] { BookmarkStore::remove(prefix, a, 5, QStringLiteral("End")); });
    QTest::newRow("remove another entry") << Operation(
        [=] { BookmarkStore::remove(prefix, QStringLiteral("b.djvu"), -1, QString()); });
    QTest::newRow("rename the bookmark with a key of its own") << Operation([=] {
        BookmarkStore::rename(prefix, a, 3, QStringLiteral("Intro"), QStringLiteral("Start"));
    });
}

void TestBookmarkStore::keepsUnknownKeys()
{
    QFETCH(Operation, operation);

    // "version" sits at the top level, "pinned" on an entry and "note" on a bookmark; none of them
    // is used by the store calls made here.
    QVERIFY(writeFile(bookmarksPath(), R"({"version":2,"bookmarks":[
        {"fileName":"a.djvu","pinned":true,"children":[
            {"page":3,"title":"Intro","note":"keep"},{"page":5,"title":"End"}]},
        {"fileName":"b.djvu","children":[{"page":1,"title":"Cover"}]}]})"));
    operation();

    const QJsonObject root = BookmarkStore::load(prefix);
    QCOMPARE(root.value(QStringLiteral("version")).toInt(), 2);
    // Index 0 must still be "a.djvu" in every row: a new entry is appended after it and the entry
    // removed is "b.djvu".
    const QJsonObject entry = root.value(QStringLiteral("bookmarks"))[0].toObject();
    QCOMPARE(entry.value(QStringLiteral("fileName")).toString(), QStringLiteral("a.djvu"));
    QCOMPARE(entry.value(QStringLiteral("pinned")).toBool(), true);
    const QJsonObject bookmark = entry.value(QStringLiteral("children"))[0].toObject();
    // In the rename row, page 3 still matches after the title changed, and the bookmark's own
    // "note" key goes with it.
    QCOMPARE(bookmark.value(QStringLiteral("page")).toInt(), 3);
    QCOMPARE(bookmark.value(QStringLiteral("note")).toString(), QStringLiteral("keep"));
}

void TestBookmarkStore::readsOddPagesAsZero_data()
{
    QTest::addColumn<QString>("title");

    // Each row names one of the three odd bookmarks written below, and that bookmark is then added
    // and removed on page 0.
    QTest::newRow("page as a string") << QStringLiteral("String");
    QTest::newRow("page as a fraction") << QStringLiteral("Fraction");
    QTest::newRow("page missing") << QStringLiteral("Missing");
}

void TestBookmarkStore::readsOddPagesAsZero()
{
    QFETCH(QString, title);

    // Page as text, page as a fraction and page missing are all read as page 0, as the first
    // comparison shows.
    QVERIFY(writeFile(bookmarksPath(), R"({"bookmarks":[{"fileName":"a.djvu","children":[
        {"page":"7","title":"String"},{"page":2.5,"title":"Fraction"},{"title":"Missing"}]}]})"));
    const QStringList all = bookmarksOf(QStringLiteral("a.djvu"));
    QCOMPARE(all,
             QStringList({QStringLiteral("0:String"), QStringLiteral("0:Fraction"),
                          QStringLiteral("0:Missing")}));

    // The same title on page 0 is the bookmark already stored; removing page 0 finds it.
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 0, title);
    // No duplicate appears: the add matched the stored bookmark whose page was read as 0.
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), all);
    BookmarkStore::remove(prefix, QStringLiteral("a.djvu"), 0, title);
    QStringList rest = all;
    // Only the row's own title goes; the other two bookmarks on page 0 stay.
    rest.removeAll(QStringLiteral("0:") + title);
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), rest);
}

void TestBookmarkStore::storesBesideTheConfigFolder()
{
    QVERIFY(BookmarkStore::filePrefix().isEmpty());
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"));
    BookmarkStore::flush(prefix);

    QCOMPARE(readFile(bookmarksPath()), oneBookmarkIndented);
    // The Config folder stays empty; the bookmarks file is written beside it.
    QCOMPARE(QDir(QDir::homePath() + CONFIG_DIR).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestBookmarkStore::createsNoFolder()
{
    // With the product folder gone, the Config folder inside it is gone too, so the store has
    // nowhere to write.
    QVERIFY(QDir(productFolder()).removeRecursively());
    const MessageBoxCloser boxes;
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"));

    // The bookmark cannot be saved, and the user is told so once the write has failed; it
    // still holds while the program runs.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts().size(), 1, zelmora::Test::tryTimeoutMs);
    QVERIFY2(boxes.texts().first().contains(bookmarksPath()), qPrintable(boxes.texts().first()));
    // The failed write did not create the folder itself.
    QVERIFY(!QDir(productFolder()).exists());
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), QStringList {QStringLiteral("3:Intro")});

    // Once the folder is there again, the next change saves what was kept with it.
    QVERIFY(QDir().mkpath(QDir::homePath() + CONFIG_DIR));
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 4, QStringLiteral("Next"));
    BookmarkStore::flush(prefix);
    // The bookmark that could not be saved earlier is written along with the new one.
    QCOMPARE(bookmarksInFile(bookmarksPath(), QStringLiteral("a.djvu")),
             (QStringList {QStringLiteral("3:Intro"), QStringLiteral("4:Next")}));
    // A later write that succeeds brings no further message; only the one failure was reported.
    QCOMPARE(boxes.texts().size(), 1);
}

void TestBookmarkStore::sharesBookmarksByFileName()
{
    // Callers key bookmarks by the file name alone, so documents in two folders share them.
    BookmarkStore::add(prefix, QFileInfo(QStringLiteral("/one/a.djvu")).fileName(), 1,
                       QStringLiteral("From one"));
    BookmarkStore::add(prefix, QFileInfo(QStringLiteral("/two/a.djvu")).fileName(), 2,
                       QStringLiteral("From two"));

    QCOMPARE(BookmarkStore::load(prefix).value(QStringLiteral("bookmarks")).toArray().size(), 1);
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")),
             QStringList({QStringLiteral("1:From one"), QStringLiteral("2:From two")}));
}

void TestBookmarkStore::keepsAnUnreadableFileAside_data()
{
    // content is what the bookmarks file holds, unreadable takes read permission from it, and
    // keptAside says whether the store should set the file aside before writing.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("keptAside");

    QTest::newRow("garbage") << QByteArray("\x00\xff{not json", 11) << false << true;
    QTest::newRow("truncated object") << QByteArray(R"({"bookmarks":[{"fil)") << false << true;
    QTest::newRow("array") << QByteArray("[1, 2]") << false << true;
    QTest::newRow("empty file") << QByteArray("") << false << true;
    QTest::newRow("no permission to read") << oneBookmark << true << true;
    // A readable object with no "bookmarks" key is written into directly, so nothing is set aside.
    QTest::newRow("object without bookmarks") << QByteArray(R"({"other":1})") << false << false;
    // A change would replace what a key of the wrong kind holds.
    QTest::newRow("bookmarks a text") << QByteArray(R"({"bookmarks":"none"})") << false << true;
    QTest::newRow("bookmarks an object")
        << QByteArray(R"({"bookmarks":{"fileName":"a.djvu","children":[]}})") << false << true;
    // The rows from here on are valid JSON whose nested values have the wrong type; each is set
    // aside like a file that does not parse.
    QTest::newRow("an entry that is no object")
        << QByteArray(R"({"bookmarks":[7]})") << false << true;
    QTest::newRow("children an object")
        << QByteArray(R"({"bookmarks":[{"fileName":"a.djvu","children":{"page":3}}]})") << false
        << true;
    QTest::newRow("a bookmark that is no object")
        << QByteArray(R"({"bookmarks":[{"fileName":"a.djvu","children":["Intro"]}]})") << false
        << true;
    QTest::newRow("a file name that is no text")
        << QByteArray(R"({"bookmarks":[{"fileName":3,"children":[]}]})") << false << true;
}

void TestBookmarkStore::keepsAnUnreadableFileAside()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, unreadable);
    QFETCH(bool, keptAside);

    // The superuser reads files without read permission, so the unreadable row could not fail to
    // be read.
    if (unreadable && runningAsRoot()) {
        QSKIP("root reads every file");
    }
    QVERIFY(writeFile(bookmarksPath(), content));
    if (unreadable) {
        // Leaving only WriteOwner removes read permission while the file can still be replaced.
        QVERIFY(QFile::setPermissions(bookmarksPath(), QFile::WriteOwner));
    }
    // load yields no bookmarks for every row, whether the file failed to parse, could not be read
    // or simply lacked the key.
    QVERIFY(BookmarkStore::load(prefix).value(QStringLiteral("bookmarks")).toArray().isEmpty());

    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"));

    // The add starts from an empty set, so only the new bookmark is there, whatever the old file
    // held.
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), QStringList {QStringLiteral("3:Intro")});
    const QStringList others = otherFiles();
    if (!keptAside) {
        QCOMPARE(others, QStringList());
        return;
    }
    QCOMPARE(others.size(), 1);
    // The copy's name is the bookmarks file's name, ".unreadable-" and a date-and-time stamp of 8
    // and 6 digits, the form keepsPlaceMarkersInTheNameOfAFileKeptAside also builds with
    // yyyyMMdd-HHmmss.
    QVERIFY2(
        QRegularExpression(QStringLiteral(R"(^Config_bookmarks\.json\.unreadable-\d{8}-\d{6}$)"))
            .match(others.first())
            .hasMatch(),
        qPrintable(others.first()));
    const QString kept = productFolder() + QLatin1Char('/') + others.first();
    // In the unreadable row the copy keeps the missing read permission, so it is given back before
    // readFile compares the bytes.
    QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(readFile(kept), content);
}

void TestBookmarkStore::keepsEachUnreadableFileUnderItsOwnName()
{
    QVERIFY(writeFile(bookmarksPath(), "first garbage"));
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"));
    // The first write ends before the second bad file is put in place, so each bad file is set
    // aside in turn, possibly within the same second.
    BookmarkStore::flush(prefix);
    QVERIFY(writeFile(bookmarksPath(), "second garbage"));
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 4, QStringLiteral("Next"));

    QByteArrayList kept;
    for (const QString& name : otherFiles()) {
        kept.append(readFile(productFolder() + QLatin1Char('/') + name));
    }
    // The names, and so the order QDir lists them in, depend on the time, so the contents are
    // sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, QByteArrayList({"first garbage", "second garbage"}));
    // After the second bad file the store starts from empty again, so "3:Intro" is gone and only
    // the new bookmark remains.
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), QStringList {QStringLiteral("4:Next")});
}

void TestBookmarkStore::keepsPlaceMarkersInTheNameOfAFileKeptAside()
{
    // A home folder may hold "%1"; it must survive the counter of a name already taken.
    const QString markedPrefix = QStringLiteral("%1");
    const QString path
        = QDir::homePath() + CONFIG_DIR + markedPrefix + QStringLiteral("_bookmarks.json");
    QVERIFY(writeFile(path, "garbage"));
    // Every name without a counter that the next minute can give is taken, so the counter is used.
    const QDateTime now = QDateTime::currentDateTime();
    // One file for each second from now through the next 59 takes every stamp the store could use
    // during that minute.
    for (int second = 0; second < 60; ++second) {
        const QString stamp = now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QVERIFY(writeFile(path + QStringLiteral(".unreadable-") + stamp, "taken"));
    }

    // "%1" as the prefix gives the file name "Config%1_bookmarks.json", whose literal "%1" must
    // not be replaced when a counter is added.
    BookmarkStore::add(markedPrefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"));

    // The wildcard expects the literal "%1" still in the name and "-2" at its end, the counter the
    // test expects the store to use first.
    const QStringList kept
        = QDir(productFolder())
              .entryList({QStringLiteral("Config%1_bookmarks.json.unreadable-*-2")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(readFile(productFolder() + QLatin1Char('/') + kept.first()), QByteArray("garbage"));
}

void TestBookmarkStore::writesNothingWhenTheFileCannotBeKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("written");

    QTest::newRow("unreadable") << QByteArray("garbage") << false;
    QTest::newRow("readable") << QByteArray("{}") << true;
}

void TestBookmarkStore::writesNothingWhenTheFileCannotBeKeptAside()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, written);

    // A name of 245 characters leaves room for the temporary file of an atomic write but not for
    // the suffix of a file kept aside, so only keeping aside fails, even for root.
    const QString longPrefix(245 - int(qstrlen("Config_bookmarks.json")), QLatin1Char('x'));
    const QString path
        = QDir::homePath() + CONFIG_DIR + longPrefix + QStringLiteral("_bookmarks.json");
    QCOMPARE(QFileInfo(path).fileName().size(), 245);
    QVERIFY(writeFile(path, content));

    const MessageBoxCloser boxes;
    BookmarkStore::add(longPrefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"));
    BookmarkStore::flush(longPrefix);

    // The bad file cannot be set aside, so it keeps its bytes; "{}" parses and is replaced by the
    // new content.
    QCOMPARE(readFile(path), written ? oneBookmarkIndented : content);
    // Only the bookmarks file is there: no copy set aside and no temporary file.
    QCOMPARE(QDir(productFolder()).entryList(QDir::Files).size(), 1);
    // The user learns that the change is lost, and where.
    QCOMPARE(boxes.texts().size(), written ? 0 : 1);
    if (!written) {
        QVERIFY2(boxes.texts().first().contains(path), qPrintable(boxes.texts().first()));
    }
}

void TestBookmarkStore::readsRegularFilesWithinTheBoundOnly_data()
{
    // kind is either a link target or "large" for an oversized regular file; told says whether a
    // message box is expected.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("told");

    QTest::newRow("a link to an endless device") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("a link to nothing") << QStringLiteral("/nonexistent/bookmarks") << false;
    QTest::newRow("a file beyond the bound") << QStringLiteral("large") << true;
}

void TestBookmarkStore::readsRegularFilesWithinTheBoundOnly()
{
    QFETCH(QString, kind);
    QFETCH(bool, told);

    if (kind == QStringLiteral("large")) {
        QFile large(bookmarksPath());
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.write(oneBookmark));
        // A sparse file: its size counts, not its blocks.
        QVERIFY(large.resize(17 * 1024 * 1024));
    } else {
        // QFile::link makes a symbolic link at the bookmarks path pointing to kind.
        QVERIFY(QFile::link(kind, bookmarksPath()));
    }

    // Not even an empty "bookmarks" key is returned: the root itself is empty for a link or an
    // oversized file.
    QVERIFY(BookmarkStore::load(prefix).isEmpty());
    const MessageBoxCloser boxes;
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"));
    BookmarkStore::flush(prefix);

    // Set aside, not followed: the new file is a regular one in its place.
    QCOMPARE(readFile(bookmarksPath()), oneBookmarkIndented);
    QVERIFY(!QFileInfo(bookmarksPath()).isSymLink());
    const QStringList others = otherFiles();
    QCOMPARE(others.size(), 1);
    const QFileInfo kept(productFolder() + QLatin1Char('/') + others.first());
    if (kind == QStringLiteral("large")) {
        // The copy set aside keeps its full size, so it was moved, not cut down or rewritten.
        QCOMPARE(kept.size(), 17 * 1024 * 1024);
    } else {
        // The entry set aside is the link itself, still pointing where it did.
        QCOMPARE(kept.symLinkTarget(), kind);
    }
    // Only the oversized file is reported, and the message names where it was put.
    QCOMPARE(boxes.texts().size(), told ? 1 : 0);
    if (told) {
        QVERIFY2(boxes.texts().first().contains(kept.absoluteFilePath()),
                 qPrintable(boxes.texts().first()));
    }
}

void TestBookmarkStore::readsAFileChangedOnDiskAgain()
{
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Intro"));
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), QStringList {QStringLiteral("3:Intro")});

    // Another program (or the user) changes the file while the store holds it.
    BookmarkStore::flush(prefix);
    QVERIFY(writeFile(bookmarksPath(), twoEntries));
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), QStringList {QStringLiteral("3:Intro")});
    BookmarkStore::add(prefix, QStringLiteral("b.djvu"), 1, QStringLiteral("Only"));
    const QJsonArray entries
        = BookmarkStore::load(prefix).value(QStringLiteral("bookmarks")).toArray();
    // Three entries, the two "a.djvu" entries written on disk plus "b.djvu", show that the store
    // read the changed file again instead of keeping its own one-entry copy.
    QCOMPARE(entries.size(), 3);
    // The second "a.djvu" entry comes from the file as written, with its one bookmark.
    QCOMPARE(entries.at(1).toObject().value(QStringLiteral("children")).toArray().size(), 1);

    BookmarkStore::flush(prefix);
    QVERIFY(QFile::remove(bookmarksPath()));
    // Once the file is gone, load returns an empty root rather than what was held before.
    QVERIFY(BookmarkStore::load(prefix).isEmpty());
}

void TestBookmarkStore::failedWriteKeepsTheOldFile_data()
{
    // Rows come from the fixture, one for each kind of failure under these two names.
    WriteFailureFixture::addRows("bookmarks path is a folder", "product folder read-only");
}

void TestBookmarkStore::failedWriteKeepsTheOldFile()
{
    QFETCH(WriteFailure, failure);

    const WriteFailureFixture fixture(failure, bookmarksPath());
    if (!fixture.canFail()) {
        QSKIP("root writes into read-only folders");
    }
    // A change saved first: a failure after it is told anew.
    BookmarkStore::add(prefix, QStringLiteral("b.djvu"), 1, QStringLiteral("Saved"));
    BookmarkStore::flush(prefix);
    // The saved file is removed so that prepare can put the old content and the failing layout in
    // its place.
    QVERIFY(QFile::remove(bookmarksPath()));
    QVERIFY(fixture.prepare(oneBookmark));
    const MessageBoxCloser boxes;
    // Room for the old file, not for the new one; the second change fails as the first. The
    // writes end while the failure holds.
    QVERIFY(fixture.run(
        [] {
            BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 4, QStringLiteral("Next"));
            BookmarkStore::flush(prefix);
            BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 5, QStringLiteral("Later"));
            BookmarkStore::flush(prefix);
        },
        oneBookmark.size() + 16));

    // The file at the fixture's kept path still holds the old compact bytes.
    QCOMPARE(readFile(fixture.keptPath()), oneBookmark);
    // A failed write leaves no temporary file or copy set aside behind it.
    QCOMPARE(otherFiles(), QStringList());
    // Told once, naming the file, not at every change.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().contains(bookmarksPath()), qPrintable(boxes.texts().first()));
    // What the user did holds in memory; a folder in the file's place reads as no bookmarks.
    const QStringList kept {QStringLiteral("4:Next"), QStringLiteral("5:Later")};
    // In the other rows the old file was read before the failure, so "3:Intro" stays first, ahead
    // of the two changes.
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")),
             failure == WriteFailure::TargetIsFolder
                 ? kept
                 : QStringList {QStringLiteral("3:Intro")} + kept);

    // Once a change is saved again, with those before it, the next failure is told again.
    if (failure == WriteFailure::PartWay) {
        // Outside fixture.run the write succeeds and saves the two earlier changes along with this
        // one.
        BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 6, QStringLiteral("Saved"));
        BookmarkStore::flush(prefix);
        const QStringList saved = QStringList {QStringLiteral("3:Intro")} + kept
            + QStringList {QStringLiteral("6:Saved")};
        QCOMPARE(bookmarksInFile(bookmarksPath(), QStringLiteral("a.djvu")), saved);
        // The limit given is the size of one indented bookmark, less than the four now held, so
        // this write fails part way as well.
        QVERIFY(fixture.run(
            [] {
                BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 7, QStringLiteral("Lost"));
                BookmarkStore::flush(prefix);
            },
            oneBookmarkIndented.size()));
        // A second message appears: a successful save in between makes the next failure reported
        // again.
        QCOMPARE(boxes.texts().size(), 2);
        // The failed write left the four saved bookmarks in place.
        QCOMPARE(bookmarksInFile(bookmarksPath(), QStringLiteral("a.djvu")), saved);
    }
}

void TestBookmarkStore::endsWithTheLastOfQuickChanges_data()
{
    QTest::addColumn<Operation>("changes");
    QTest::addColumn<QStringList>("aBookmarks");
    QTest::addColumn<QStringList>("bBookmarks");

    const QString a = QStringLiteral("a.djvu");
    const QString b = QStringLiteral("b.djvu");
    // Two files in turn, the second's pages falling: the stored order is the order of the adds.
    QStringList ascending;
    QStringList descending;
    for (int page = 1; page <= 20; ++page) {
        ascending.append(QStringLiteral("%1:Page %1").arg(page));
        descending.append(QStringLiteral("%1:Page %1").arg(21 - page));
    }
    // Forty adds interleaved between two files, one file's pages rising and the other's falling,
    // so neither order nor timing can rearrange what is kept.
    QTest::newRow("additions to two files") << Operation([=] {
        for (int page = 1; page <= 20; ++page) {
            BookmarkStore::add(prefix, a, page, QStringLiteral("Page %1").arg(page));
            BookmarkStore::add(prefix, b, 21 - page, QStringLiteral("Page %1").arg(21 - page));
        }
    }) << ascending << descending;
    // The first bookmark is renamed twice and the second removed, so only the final title on page
    // 1 remains.
    QTest::newRow("add, rename and remove") << Operation([=] {
        BookmarkStore::add(prefix, a, 1, QStringLiteral("First"));
        BookmarkStore::add(prefix, a, 2, QStringLiteral("Second"));
        BookmarkStore::add(prefix, b, 1, QStringLiteral("Other"));
        BookmarkStore::rename(prefix, a, 1, QStringLiteral("First"), QStringLiteral("Renamed"));
        BookmarkStore::remove(prefix, a, 2, QStringLiteral("Second"));
        BookmarkStore::rename(prefix, a, 1, QStringLiteral("Renamed"), QStringLiteral("Last"));
    }) << QStringList {QStringLiteral("1:Last")}
                                            << QStringList {QStringLiteral("1:Other")};
    // Page -1 drops the entry with its five bookmarks, and the next add starts a fresh entry
    // holding only page 9. Removing "b.djvu", which was never added, leaves it empty.
    QTest::newRow("an entry removed and added again") << Operation([=] {
        for (int page = 1; page <= 5; ++page) {
            BookmarkStore::add(prefix, a, page, QStringLiteral("Old"));
        }
        BookmarkStore::remove(prefix, a, -1, QString());
        BookmarkStore::add(prefix, a, 9, QStringLiteral("New"));
        BookmarkStore::remove(prefix, b, -1, QString());
    }) << QStringList {QStringLiteral("9:New")} << QStringList();
    // The large root replaces everything at once; the changes after it must not be lost to its
    // slower write, and "0.djvu" is one of its entries.
    QTest::newRow("a whole root saved, then changed") << Operation([=] {
        BookmarkStore::save(prefix, largeRoot());
        BookmarkStore::add(prefix, a, 3, QStringLiteral("After"));
        BookmarkStore::remove(prefix, QStringLiteral("0.djvu"), -1, QString());
        BookmarkStore::add(prefix, b, 4, QStringLiteral("Later"));
    }) << QStringList {QStringLiteral("3:After")} << QStringList {QStringLiteral("4:Later")};
}

void TestBookmarkStore::endsWithTheLastOfQuickChanges()
{
    QFETCH(Operation, changes);
    QFETCH(QStringList, aBookmarks);
    QFETCH(QStringList, bBookmarks);

    changes();
    // Each change holds at once, whatever the writer has done so far.
    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), aBookmarks);
    QCOMPARE(bookmarksOf(QStringLiteral("b.djvu")), bBookmarks);

    BookmarkStore::flush(prefix);
    // After flush the file holds the same lists that were read from memory before it.
    QCOMPARE(bookmarksInFile(bookmarksPath(), QStringLiteral("a.djvu")), aBookmarks);
    QCOMPARE(bookmarksInFile(bookmarksPath(), QStringLiteral("b.djvu")), bBookmarks);
    // The file is the store's whole root, entries and their order included.
    QCOMPARE(QJsonDocument::fromJson(readFile(bookmarksPath())).object(),
             BookmarkStore::load(prefix));
    // Quick changes in a row leave no temporary files behind.
    QCOMPARE(otherFiles(), QStringList());
}

void TestBookmarkStore::keepsAChangeMadeWhileAWriteRuns()
{
    // The closer is in place for the whole test, so any failure message would show in the final
    // check.
    const MessageBoxCloser boxes;
    BookmarkStore::save(prefix, largeRoot());
    // The large root is being written, or waits: the change joins it in memory, and neither the
    // write's report nor a read of the disk brings back the root without it.
    BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("Newest"));
    // Twenty rounds of event processing let the write's completion be delivered in between; each
    // round must still show the new bookmark.
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents();
        QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), QStringList {QStringLiteral("3:Newest")});
    }

    BookmarkStore::flush(prefix);
    QCOMPARE(bookmarksInFile(bookmarksPath(), QStringLiteral("a.djvu")),
             QStringList {QStringLiteral("3:Newest")});
    const QJsonObject root = BookmarkStore::load(prefix);
    // 2000 entries from largeRoot plus the "a.djvu" entry make 2001.
    QCOMPARE(root.value(QStringLiteral("bookmarks")).toArray().size(), 2001);
    // The file and the store's root agree once the write has ended.
    QCOMPARE(QJsonDocument::fromJson(readFile(bookmarksPath())).object(), root);
    // No message was shown: the write succeeded despite the change made while it ran.
    QCOMPARE(boxes.texts(), QStringList());
}

void TestBookmarkStore::writesAPendingChangeWhenTheProgramEnds_data()
{
    QTest::addColumn<bool>("writeFails");

    QTest::newRow("a change still being written") << false;
    // As on a full disk freed before the end: the change is written once more then.
    QTest::newRow("a change whose write failed") << true;
}

void TestBookmarkStore::writesAPendingChangeWhenTheProgramEnds()
{
    // writeFails chooses between a write that fails part way before the loop and a change asked
    // for just as the loop ends.
    QFETCH(bool, writeFails);

    QStringList expected {QStringLiteral("3:At the end")};
    if (writeFails) {
        // The fixture and the closer leave scope at the end of this block, before the event loop
        // runs.
        const WriteFailureFixture fixture(WriteFailure::PartWay, bookmarksPath());
        QVERIFY(fixture.prepare(oneBookmark));
        const MessageBoxCloser boxes;
        QVERIFY(fixture.run(
            [] {
                BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 4, QStringLiteral("Next"));
                BookmarkStore::flush(prefix);
            },
            oneBookmark.size() + 16));
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(readFile(bookmarksPath()), oneBookmark);
        // The old bookmark was read before the failure and the new one stays in memory, so both
        // are expected once the program ends.
        expected = QStringList {QStringLiteral("3:Intro"), QStringLiteral("4:Next")};
        // With a zero delay, the quit is queued and runs on the event loop's first pass, so exec
        // returns at once.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    } else {
        // The change is asked for as the event loop ends; nothing waits for it but the end itself.
        QTimer::singleShot(0, qApp, [] {
            BookmarkStore::save(prefix, largeRoot());
            BookmarkStore::add(prefix, QStringLiteral("a.djvu"), 3, QStringLiteral("At the end"));
            QCoreApplication::quit();
        });
    }
    // This test runs the application's event loop only here; the pending change is expected on
    // disk once exec has returned.
    QCoreApplication::exec();

    // The file is read after the loop ends, with no flush in this test, so only the store's
    // handling at the end of the program could have written it.
    QCOMPARE(bookmarksInFile(bookmarksPath(), QStringLiteral("a.djvu")), expected);
}

ZELMORA_TEST_MAIN(TestBookmarkStore)
#include "tst_bookmarkstore.moc"
