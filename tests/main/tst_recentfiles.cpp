#include "common/productconstants.h"
#include "main/recentfiles.h"
#include "tests/main/writefailurefixture.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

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
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
};

namespace {

QString configFolder()
{
    return QDir::homePath() + CONFIG_DIR;
}

QString recentPath()
{
    return configFolder() + QStringLiteral("/recent_files.json");
}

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
    QDir(configFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(configFolder()));
}

void TestRecentFiles::cleanup()
{
    QFile::setPermissions(configFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestRecentFiles::writesAnIndentedArrayNewestFirst()
{
    QCOMPARE(RecentFiles::filePath(), recentPath());
    RecentFiles::add(QStringLiteral("/docs/a.djvu"));
    RecentFiles::add(QStringLiteral("/docs/b.djvu"));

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
    QTest::newRow("letter case variants give way to the newest spelling")
        << QStringList {QStringLiteral("/d/A.djvu"), QStringLiteral("/d/b.djvu"),
                        QStringLiteral("/d/a.DJVU")}
        << QStringLiteral("/d/a.djvu")
        << QStringList {QStringLiteral("/d/a.djvu"), QStringLiteral("/d/b.djvu")};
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

    const QStringList twelve = paths("d", 12);
    QStringList withRepeats = twelve;
    withRepeats.insert(1, twelve.at(0));
    withRepeats.insert(3, QString());
    QTest::newRow("more than ten entries read as the first ten distinct")
        << QJsonDocument(QJsonArray::fromStringList(withRepeats)).toJson() << twelve.mid(0, 10);
}

void TestRecentFiles::load()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, list);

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
    QVERIFY(QDir::setCurrent(folder.path()));
    RecentFiles::add(QStringLiteral("sub/doc.djvu"));
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(RecentFiles::load(),
             QStringList {QDir(folder.path()).absoluteFilePath(QStringLiteral("sub/doc.djvu"))});
}

void TestRecentFiles::createsTheConfigFolder()
{
    QVERIFY(QDir(QDir::homePath() + QStringLiteral("/AppData")).removeRecursively());
    QVERIFY(RecentFiles::load().isEmpty());
    QVERIFY(QDir(configFolder()).exists());

    QVERIFY(QDir(configFolder()).removeRecursively());
    RecentFiles::add(QStringLiteral("/d/a.djvu"));
    QCOMPARE(RecentFiles::load(), QStringList {QStringLiteral("/d/a.djvu")});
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
        QSKIP("root writes into read-only folders");
    }
    QVERIFY(fixture.prepare(old));
    // Room for the old file, not for the new one.
    QVERIFY(fixture.run([] { RecentFiles::add(QStringLiteral("/d/new.djvu")); }, old.size() + 8));

    QCOMPARE(readFile(fixture.keptPath()), old);
    QCOMPARE(QDir(configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList {QStringLiteral("recent_files.json")});
}

ZELMORA_TEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
