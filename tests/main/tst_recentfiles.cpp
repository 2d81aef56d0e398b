/*
 * Tests RecentFiles against a real Config folder under the home path, either through its own add
 * and save or by writing raw bytes to recent_files.json and checking what load makes of them. Each
 * test starts with init wiping and recreating that folder. Cleanup gives the owner full rights on
 * it again, so a row that left it read-only cannot stop the next init from emptying it. The
 * helpers build byte-order-marked UTF-16 text, damaged files shared by two data functions, and
 * numbered path lists. The write-failure test leans on WriteFailureFixture to make saving fail and
 * on MessageBoxCloser to catch what the user is told.
 */
#include "common/productconstants.h"
#include "main/recentfiles.h"
#include "tests/main/writefailurefixture.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace zelmora::Test;

// Every test starts from an empty Config folder, as start-up leaves it.
class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesAnIndentedArrayNewestFirst();
    void add_data();
    void add();
    void load_data();
    void load();
    void storesARelativePathAsAbsolute();
    void createsTheConfigFolder();
    void keepsWhatItCouldNotReadAside_data();
    void keepsWhatItCouldNotReadAside();
    void readsRegularFilesWithinTheBoundOnly_data();
    void readsRegularFilesWithinTheBoundOnly();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
};

namespace {

QString configFolder()
{
    // CONFIG_DIR is appended with no separator added, so it has to bring its own leading slash.
    return QDir::homePath() + CONFIG_DIR;
}

QString recentPath()
{
    // The path RecentFiles::filePath is expected to return, as the first test checks.
    return configFolder() + QStringLiteral("/recent_files.json");
}

// The names in the Config folder besides the recent-files file.
QStringList otherFiles()
{
    // Hidden and System make dot-named and special entries count too, so a file set aside under
    // any name still shows up here.
    QStringList names
        = QDir(configFolder())
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("recent_files.json"));
    return names;
}

// Writes a byte-order mark, then each UTF-16 code unit in the chosen order; for example ü (U+00FC)
// becomes FC 00 little-endian and 00 FC big-endian.
QByteArray utf16(const QString& text, QSysInfo::Endian order)
{
    QByteArray bytes
        = order == QSysInfo::BigEndian ? QByteArray("\xfe\xff") : QByteArray("\xff\xfe");
    for (const QChar unit : text) {
        const char high = char(unit.unicode() >> 8);
        const char low = char(unit.unicode() & 0xff);
        bytes.append(order == QSysInfo::BigEndian ? high : low);
        bytes.append(order == QSysInfo::BigEndian ? low : high);
    }
    return bytes;
}

// Damaged files, each with the entries that can still be read from it.
void addDamagedRows()
{
    // The same two paths, followed by trailing junk, make up the NUL and garbage rows.
    const QString twoPaths = QStringLiteral(R"(["/d/a.djvu", "/d/b.djvu"])");
    const QStringList both {QStringLiteral("/d/a.djvu"), QStringLiteral("/d/b.djvu")};
    QTest::newRow("cut off inside an entry")
        << QByteArray(R"(["/d/a.djvu", "/d/b.djvu", "/d/c.dj)") << both;
    QTest::newRow("cut off after a comma") << QByteArray(R"(["/d/a.djvu", "/d/b.djvu",)") << both;
    // The lone byte 0xE9 is not valid UTF-8; the row expects it to be read as U+FFFD while the
    // entries around it are kept.
    QTest::newRow("a path that is not UTF-8")
        << QByteArray("[\"/d/a.djvu\", \"/d/caf\xe9.djvu\", \"/d/b.djvu\"]")
        << QStringList {QStringLiteral("/d/a.djvu"), QStringLiteral("/d/caf\uFFFD.djvu"),
                        QStringLiteral("/d/b.djvu")};
    // A NUL byte is built with QByteArray(1, '\0') because a C string literal would end at it.
    QTest::newRow("a NUL byte after the array") << twoPaths.toUtf8() + QByteArray(1, '\0') << both;
    QTest::newRow("garbage after the array") << twoPaths.toUtf8() + "\n]]{x" << both;
    QTest::newRow("an entry that is not JSON")
        << QByteArray(R"(["/d/a.djvu", nonsense, "/d/b.djvu"])") << both;
}

// For example, paths("d", 3) gives /d/0.djvu, /d/1.djvu and /d/2.djvu.
QStringList paths(const char* folder, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list.append(QStringLiteral("/%1/%2.djvu").arg(QLatin1String(folder)).arg(i));
    }
    return list;
}

} // namespace

void TestRecentFiles::init()
{
    // Removing the whole folder also clears any files set aside by earlier tests, which later
    // tests count.
    QDir(configFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(configFolder()));
}

void TestRecentFiles::cleanup()
{
    // Restores owner read, write and search rights, which a read-only row may have taken away.
    QFile::setPermissions(configFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestRecentFiles::writesAnIndentedArrayNewestFirst()
{
    QCOMPARE(RecentFiles::filePath(), recentPath());
    RecentFiles::add(QStringLiteral("/docs/a.djvu"));
    RecentFiles::add(QStringLiteral("/docs/b.djvu"));

    // The exact bytes are pinned: four-space indentation, a closing newline, and the newest entry
    // first.
    QCOMPARE(readFile(recentPath()),
             QByteArray("[\n"
                        "    \"/docs/b.djvu\",\n"
                        "    \"/docs/a.djvu\"\n"
                        "]\n"));
}

void TestRecentFiles::add_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("new path goes first")
        << QStringList {QStringLiteral("/d/a.djvu")} << QStringLiteral("/d/b.djvu")
        << QStringList {QStringLiteral("/d/b.djvu"), QStringLiteral("/d/a.djvu")};
    QTest::newRow("known path moves to the front")
        << QStringList {QStringLiteral("/d/a.djvu"), QStringLiteral("/d/b.djvu"),
                        QStringLiteral("/d/c.djvu")}
        << QStringLiteral("/d/c.djvu")
        << QStringList {QStringLiteral("/d/c.djvu"), QStringLiteral("/d/a.djvu"),
                        QStringLiteral("/d/b.djvu")};
    // Both case variants of a.djvu are dropped and b.djvu stays, so three entries shrink to two.
    QTest::newRow("letter case variants give way to the newest spelling")
        << QStringList {QStringLiteral("/d/A.djvu"), QStringLiteral("/d/b.djvu"),
                        QStringLiteral("/d/a.DJVU")}
        << QStringLiteral("/d/a.djvu")
        << QStringList {QStringLiteral("/d/a.djvu"), QStringLiteral("/d/b.djvu")};
    // Ten entries plus the new one make eleven, and the list keeps ten, so /d/9.djvu falls off the
    // end.
    QTest::newRow("eleventh path pushes the oldest out")
        << paths("d", 10) << QStringLiteral("/d/new.djvu")
        << QStringList {QStringLiteral("/d/new.djvu")} + paths("d", 9);
    QTest::newRow("empty path changes nothing")
        << QStringList {QStringLiteral("/d/a.djvu")} << QString()
        << QStringList {QStringLiteral("/d/a.djvu")};
}

void TestRecentFiles::add()
{
    QFETCH(QStringList, before);
    QFETCH(QString, path);
    QFETCH(QStringList, after);

    // The list is first saved and read back unchanged, so a change seen after add comes from add
    // alone.
    RecentFiles::save(before);
    QCOMPARE(RecentFiles::load(), before);
    RecentFiles::add(path);
    QCOMPARE(RecentFiles::load(), after);
}

void TestRecentFiles::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("list");

    QTest::newRow("missing file") << QByteArray() << QStringList();
    QTest::newRow("garbage") << QByteArray("\x01\x02[not json") << QStringList();
    QTest::newRow("object") << QByteArray(R"({"files":["/d/a.djvu"]})") << QStringList();
    QTest::newRow("non-strings and empty strings are skipped")
        << QByteArray(R"([1, "/d/a.djvu", null, "", {"p":"/d/x"}, ["/d/y"], true, "/d/c.djvu"])")
        << QStringList {QStringLiteral("/d/a.djvu"), QStringLiteral("/d/c.djvu")};
    QTest::newRow("exact repeats dropped, letter case variants kept")
        << QByteArray(R"(["/d/a.djvu", "/d/A.djvu", "/d/a.djvu"])")
        << QStringList {QStringLiteral("/d/a.djvu"), QStringLiteral("/d/A.djvu")};

    // The list read is /d/0, /d/0, /d/1, empty, /d/2 ... /d/11; with the repeat and the empty
    // entry skipped, it stops at ten distinct paths, /d/0 to /d/9.
    const QStringList twelve = paths("d", 12);
    QStringList withRepeats = twelve;
    withRepeats.insert(1, twelve.at(0));
    withRepeats.insert(3, QString());
    QTest::newRow("more than ten entries read as the first ten distinct")
        << QJsonDocument(QJsonArray::fromStringList(withRepeats)).toJson() << twelve.mid(0, 10);

    const QString text = QStringLiteral(R"(["/d/a.djvu", "/d/Grüße.djvu"])");
    const QStringList list {QStringLiteral("/d/a.djvu"), QStringLiteral("/d/Grüße.djvu")};
    QTest::newRow("UTF-16 little-endian with a byte-order mark")
        << utf16(text, QSysInfo::LittleEndian) << list;
    QTest::newRow("UTF-16 big-endian with a byte-order mark")
        << utf16(text, QSysInfo::BigEndian) << list;
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xef\xbb\xbf") + text.toUtf8() << list;
    addDamagedRows();
}

void TestRecentFiles::load()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, list);

    // Only a null array skips the write; QByteArray() in the missing-file row is null, while an
    // empty but non-null array would still be written.
    if (!content.isNull()) {
        QVERIFY(writeFile(recentPath(), content));
    }
    QCOMPARE(RecentFiles::load(), list);
}

void TestRecentFiles::storesARelativePathAsAbsolute()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    // The relative path is resolved against the current folder at the time of add; that folder is
    // restored before the comparison, so a failure cannot leave it changed.
    QVERIFY(QDir::setCurrent(folder.path()));
    RecentFiles::add(QStringLiteral("sub/doc.djvu"));
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(RecentFiles::load(),
             QStringList {QDir(folder.path()).absoluteFilePath(QStringLiteral("sub/doc.djvu"))});
}

void TestRecentFiles::createsTheConfigFolder()
{
    // Load on a missing folder must return nothing yet create the folder; add must do the same
    // after the folder is removed again.
    QVERIFY(QDir(QDir::homePath() + QStringLiteral("/AppData")).removeRecursively());
    QVERIFY(RecentFiles::load().isEmpty());
    QVERIFY(QDir(configFolder()).exists());

    QVERIFY(QDir(configFolder()).removeRecursively());
    RecentFiles::add(QStringLiteral("/d/a.djvu"));
    QCOMPARE(RecentFiles::load(), QStringList {QStringLiteral("/d/a.djvu")});
}

void TestRecentFiles::keepsWhatItCouldNotReadAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("list");

    addDamagedRows();
    QTest::newRow("garbage") << QByteArray("\x01\x02[not json") << QStringList();
    QTest::newRow("an object") << QByteArray(R"({"files":["/d/a.djvu"]})") << QStringList();
}

void TestRecentFiles::keepsWhatItCouldNotReadAside()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, list);

    QVERIFY(writeFile(recentPath(), content));
    // Add over a damaged file must not lose it: the file must be moved aside, not overwritten.
    RecentFiles::add(QStringLiteral("/d/new.djvu"));

    // The entries read are kept, behind the new one; the old bytes lie beside, whole.
    QCOMPARE(RecentFiles::load(), QStringList {QStringLiteral("/d/new.djvu")} + list);
    const QStringList others = otherFiles();
    QCOMPARE(others.size(), 1);
    QVERIFY2(others.first().startsWith(QStringLiteral("recent_files.json.unreadable-")),
             qPrintable(others.first()));
    // The set-aside copy holds the original bytes unchanged, NUL and invalid bytes included.
    QCOMPARE(readFile(configFolder() + QLatin1Char('/') + others.first()), content);
}

void TestRecentFiles::readsRegularFilesWithinTheBoundOnly_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("a link to an endless device") << QStringLiteral("/dev/zero");
    QTest::newRow("a link to a folder") << QStringLiteral("/");
    QTest::newRow("a file beyond the bound") << QString();
}

void TestRecentFiles::readsRegularFilesWithinTheBoundOnly()
{
    QFETCH(QString, target);

    if (target.isEmpty()) {
        // Two MiB of x inside a well-formed JSON string, so only the size can make load refuse the
        // file.
        QByteArray large = R"(["/d/a.djvu", ")" + QByteArray(2 * 1024 * 1024, 'x') + R"("])";
        QVERIFY(writeFile(recentPath(), large));
    } else {
        // The recent-files path becomes a symbolic link; load must give nothing rather than read
        // through it to a device or a folder.
        QVERIFY(QFile::link(target, recentPath()));
    }
    QVERIFY(RecentFiles::load().isEmpty());
    RecentFiles::add(QStringLiteral("/d/new.djvu"));

    QCOMPARE(RecentFiles::load(), QStringList {QStringLiteral("/d/new.djvu")});
    // Add leaves a regular file in place of the link or the oversized file, and the old entry is
    // set aside as the single other name.
    QVERIFY(QFileInfo(recentPath()).isFile() && !QFileInfo(recentPath()).isSymLink());
    QCOMPARE(otherFiles().size(), 1);
}

void TestRecentFiles::failedWriteKeepsTheOldFile_data()
{
    WriteFailureFixture::addRows("file path is a folder", "Config folder read-only");
}

void TestRecentFiles::failedWriteKeepsTheOldFile()
{
    QFETCH(WriteFailure, failure);

    const QByteArray old = R"(["/d/old.djvu"])";
    const WriteFailureFixture fixture(failure, recentPath());
    if (!fixture.canFail()) {
        // Running as root, the read-only rows cannot make the write fail, so they are skipped.
        QSKIP("root writes into read-only folders");
    }
    // A change saved first: a failure after it is told anew.
    RecentFiles::add(QStringLiteral("/d/saved.djvu"));
    // The file is removed so that the fixture can lay down the old bytes in its own failing setup.
    QVERIFY(QFile::remove(recentPath()));
    QVERIFY(fixture.prepare(old));
    const MessageBoxCloser boxes;
    // Room for the old file, not for the new one; the second change fails as the first.
    QVERIFY(fixture.run(
        [] {
            // Two changes in a row; the single message counted below shows that the second failure
            // is not reported again.
            RecentFiles::add(QStringLiteral("/d/new.djvu"));
            RecentFiles::add(QStringLiteral("/d/newer.djvu"));
        },
        old.size() + 8));

    QCOMPARE(readFile(fixture.keptPath()), old);
    // The listing has no System flag, unlike otherFiles, and must show only the kept file: no
    // temporary or set-aside file is left behind.
    QCOMPARE(QDir(configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList {QStringLiteral("recent_files.json")});
    // Told once, naming the file.
    QCOMPARE(boxes.texts().size(), 1);
    // The message must name the full path of the file that could not be written.
    QVERIFY2(boxes.texts().first().contains(recentPath()), qPrintable(boxes.texts().first()));
}

ZELMORA_TEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
