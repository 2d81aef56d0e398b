/*
 * Tests the text order log: an environment variable switches it on, and building a page's text
 * order with TextOrder::build writes one report to it. Most tests set the variable, build a page
 * through buildPage, and read the file back to count or match report headers. cleanup unsets the
 * variable after every test, so the log never stays on for the next one. The slot order matters,
 * because only the first report of the process truncates the file and every later test sees
 * appending. The last two tests check the helpers that format the text and rectangles in report
 * lines.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/itempainting.h"
#include "tests/viewer/render/textruns.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/textorder.h"
#include "viewer/render/textorderlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace zelmora;
using Test::textRun;

namespace {

// Name of the variable that textOrderLogEnabled and textOrderLogPath read. As
// switchedByVariable_data checks, an unset, empty or "0" value turns the log off, "1" picks
// defaultPath, and any other value is taken as the file path, so even "00" names a file.
const char variable[] = "KESTROVA_TEXT_ORDER_LOG";

// Expected log location when the variable is "1": a fixed file name in the application's writable
// local data folder, which defaultFileIsPrivate requires to lie under the home folder.
QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/kestrova_text_order.log");
}

// A file that cannot be opened reads as an empty array, so a missing log counts as zero reports
// instead of erroring.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open is recorded as a test failure but only returns from this helper, so the calling
// test goes on.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// Only the logging side effect matters here; the order itself is thrown away. With the log on,
// each call adds one report, and the default empty list gives the empty-page report checked in
// reportOfEmptyPage.
void buildPage(const QList<Model::TextCharacter>& characters = {}, int pageNumber = 1)
{
    TextOrder order;
    order.build(characters, pageNumber);
}

// Every report begins with this header prefix, so counting it gives the number of reports; two
// builds give 2.
int reportCount(const QString& path)
{
    return int(readAll(path).count("=== Text order page="));
}

} // namespace

class TestTextOrderLog : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: the first report of the process starts the file afresh.
    void firstReportStartsTheFileAfresh();
    void cleanup();
    void switchedByVariable_data();
    void switchedByVariable();
    void offTouchesNoFile();
    void defaultFileIsPrivate();
    void symbolicLinkNeverFollowed_data();
    void symbolicLinkNeverFollowed();
    void paintingReportsShownPages();
    void reportContents();
    void reportOfEmptyPage();
    void formatLogText_data();
    void formatLogText();

private:
    // Holds the chosen log files and the link target, so tests never write outside it except to
    // the default file.
    QTemporaryDir m_directory;
};

// The stale line is written before this process reports anything, so the first report must discard
// it rather than append below it.
void TestTextOrderLog::firstReportStartsTheFileAfresh()
{
    const QString path = m_directory.filePath(QStringLiteral("chosen.log"));
    writeFile(path, "left by an earlier process\n");
    qputenv(variable, QFile::encodeName(path));

    buildPage();
    QVERIFY(!readAll(path).contains("earlier process"));
    QCOMPARE(reportCount(path), 1);

    // Later reports append.
    buildPage();
    QCOMPARE(reportCount(path), 2);
}

// Runs after every test function, so a variable set by one test cannot switch the log on for the
// next.
void TestTextOrderLog::cleanup()
{
    qunsetenv(variable);
}

void TestTextOrderLog::switchedByVariable_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("path");

    QTest::newRow("unset") << QByteArray() << false << defaultPath();
    QTest::newRow("empty") << QByteArray("") << false << defaultPath();
    QTest::newRow("0") << QByteArray("0") << false << defaultPath();
    QTest::newRow("1") << QByteArray("1") << true << defaultPath();
    QTest::newRow("path") << QByteArray("/somewhere/order.log") << true
                          << QStringLiteral("/somewhere/order.log");
    QTest::newRow("00") << QByteArray("00") << true << QStringLiteral("00");
}

void TestTextOrderLog::switchedByVariable()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, enabled);
    QFETCH(QString, path);

    // QByteArray() is null while QByteArray("") is empty but not null, which separates the "unset"
    // row, where the variable is removed, from the "empty" row, where it exists with no value.
    if (value.isNull()) {
        qunsetenv(variable);
    } else {
        qputenv(variable, value);
    }
    QCOMPARE(textOrderLogEnabled(), enabled);
    QCOMPARE(textOrderLogPath(), path);
}

void TestTextOrderLog::offTouchesNoFile()
{
    // The default file is deleted first, so the final check proves that neither building a page
    // nor calling writeTextOrderLog directly creates it while the log is off.
    QFile::remove(defaultPath());
    for (const QByteArray& value : {QByteArray("0"), QByteArray("")}) {
        qputenv(variable, value);
        buildPage(textRun(QStringLiteral("ab"), {0, 0}));
        writeTextOrderLog(1, 0, 0, 0, 0, {}, {}, {}, {});
    }
    QVERIFY(!QFileInfo::exists(defaultPath()));
}

void TestTextOrderLog::defaultFileIsPrivate()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX permissions");
#else
    // A folder of the user's own, not the temporary folder that every user shares.
    QVERIFY(defaultPath().startsWith(QDir::homePath() + QLatin1Char('/')));
    // The parent folder of the log must differ from the shared temporary folder itself.
    QVERIFY(QFileInfo(defaultPath()).absolutePath()
            != QFileInfo(QDir::tempPath()).absoluteFilePath());
    // Removing the whole folder makes the report create both the folder and the file, so the mode
    // checked below is the one given at creation.
    QDir(QFileInfo(defaultPath()).absolutePath()).removeRecursively();

    qputenv(variable, "1");
    buildPage();
    QCOMPARE(reportCount(defaultPath()), 1);
    struct stat status
    {
    };
    // lstat instead of stat, so a symbolic link in place of the file shows as not regular.
    QCOMPARE(::lstat(QFile::encodeName(defaultPath()).constData(), &status), 0);
    QVERIFY(S_ISREG(status.st_mode));
    // Masking with 0777 drops the file type bits, leaving only permissions, which must be owner
    // read and write.
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
#endif
}

void TestTextOrderLog::symbolicLinkNeverFollowed_data()
{
    QTest::addColumn<QByteArray>("value");

    // One row uses the default file and one a chosen file, so both paths get the same link check.
    QTest::newRow("default file") << QByteArray("1");
    QTest::newRow("chosen file") << QFile::encodeName(
        m_directory.filePath(QStringLiteral("linked.log")));
}

void TestTextOrderLog::symbolicLinkNeverFollowed()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX symbolic links");
#else
    QFETCH(QByteArray, value);
    qputenv(variable, value);
    const QString path = textOrderLogPath();

    // Past the first report of the process, so the file is appended to, not deleted first.
    buildPage();
    // The first build creates the file; deleting it frees the name for the link.
    QVERIFY(QFile::remove(path));

    const QString target = m_directory.filePath(QStringLiteral("target.txt"));
    writeFile(target, "precious\n");
    QVERIFY(QFile::link(target, path));

    // With a link in place, the report must not write through it: the target keeps its contents
    // and the link is still a link afterwards.
    buildPage();
    QCOMPARE(readAll(target), QByteArray("precious\n"));
    QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(QFile::remove(path));
#endif
}

// The item is made with index 1 and its report says page=2, so the report uses a one-based page
// number.
void TestTextOrderLog::paintingReportsShownPages()
{
    Test::FakePage page;
    page.setCharacters(textRun(QStringLiteral("ab"), {0, 0}));
    PageItem item(&page, 1);

    // Off, painting leaves the text alone.
    Test::paintItem(&item);
    // While the log is off, painting never asks the page for its characters.
    QCOMPARE(page.charactersCallCount(), 0);

    const QString path = m_directory.filePath(QStringLiteral("painted.log"));
    qputenv(variable, QFile::encodeName(path));
    Test::paintItem(&item);
    Test::paintItem(&item);
    // Built once, off the painting thread.
    QTRY_VERIFY_WITH_TIMEOUT(item.isTextOrderReady(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(page.charactersCallCount(), 1);
    QCOMPARE(reportCount(path), 1);
    QVERIFY(readAll(path).contains("=== Text order page=2 "));
}

void TestTextOrderLog::reportContents()
{
    const QString path = m_directory.filePath(QStringLiteral("contents.log"));
    qputenv(variable, QFile::encodeName(path));

    // One line cut into two fragments at the wide gap before x, and a second line.
    buildPage(textRun(QStringLiteral("ab cd ef"), {10, 20}) + textRun(QStringLiteral("x"), {93, 20})
                  + textRun(QStringLiteral("gh"), {10, 40}),
              3);

    const QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
    // 13 lines: an empty one before the header, because the report starts with a line break, then
    // the header, ten body lines, and an empty one after the final line break.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.at(0), QString());
    const QRegularExpression header(QStringLiteral(
        "^=== Text order page=3 time=(\\S+) sourceChars=11 orderedChars=11 visualLines=2 "
        "fragments=3 columns=1 ===$"));
    const QRegularExpressionMatch match = header.match(lines.at(1));
    QVERIFY2(match.hasMatch(), qPrintable(lines.at(1)));
    // The time field must parse as an ISO date.
    QVERIFY(QDateTime::fromString(match.captured(1), Qt::ISODate).isValid());
    QCOMPARE(lines.mid(2),
             (QStringList {
                 QStringLiteral("COLUMN raw=0 rect=(x=10.00 y=20.00 w=88.00 h=30.00)"),
                 QStringLiteral("COLUMN_ORDER 0"),
                 QStringLiteral("-- visual fragments before column ordering --"),
                 QStringLiteral("VISUAL line=0 fragment=0 threshold=12.00 "
                                "rect=(x=10.00 y=20.00 w=36.00 h=10.00) text=\"ab cd ef\""),
                 QStringLiteral("VISUAL line=0 fragment=1 threshold=12.00 "
                                "rect=(x=93.00 y=20.00 w=5.00 h=10.00) text=\"x\""),
                 QStringLiteral("VISUAL line=1 fragment=0 threshold=12.00 "
                                "rect=(x=10.00 y=40.00 w=10.00 h=10.00) text=\"gh\""),
                 QStringLiteral("-- final character order used by selection/copy --"),
                 QStringLiteral("ORDER column=0 line=0 range=0-7 "
                                "rect=(x=10.00 y=20.00 w=36.00 h=10.00) text=\"ab cd ef\""),
                 QStringLiteral("ORDER column=0 line=1 range=8-8 "
                                "rect=(x=93.00 y=20.00 w=5.00 h=10.00) text=\"x\""),
                 QStringLiteral("ORDER column=0 line=2 range=9-10 "
                                "rect=(x=10.00 y=40.00 w=10.00 h=10.00) text=\"gh\""),
                 QString(),
             }));

    // Two columns: both rectangles, read left then right.
    QFile::remove(path);
    // Three rows, each with one run on the left and one at x 150. The header must count 2 columns,
    // and COLUMN_ORDER lists their raw indexes in reading order.
    QList<Model::TextCharacter> columns;
    for (int row = 0; row < 3; ++row) {
        columns += textRun(QStringLiteral("L 1"), QPointF(0, 20 * row), 35);
        columns += textRun(QStringLiteral("R 1"), QPointF(150, 20 * row), 35);
    }
    buildPage(columns);
    const QByteArray contents = readAll(path);
    QVERIFY(contents.contains(" columns=2 ===\n"));
    QVERIFY(contents.contains("\nCOLUMN raw=0 rect=(x=-6.00 y=0.00 w=85.00 h=50.00)\n"
                              "COLUMN raw=1 rect=(x=144.00 y=0.00 w=85.00 h=50.00)\n"
                              "COLUMN_ORDER 0 -> 1\n"));
}

void TestTextOrderLog::reportOfEmptyPage()
{
    const QString path = m_directory.filePath(QStringLiteral("empty.log"));
    qputenv(variable, QFile::encodeName(path));
    buildPage();

    const QString contents = QString::fromUtf8(readAll(path));
    // An empty page still writes a header with zero counts, a bare COLUMN_ORDER line and both
    // section headings, with nothing after the last heading.
    QVERIFY(contents.contains(QStringLiteral(" sourceChars=0 orderedChars=0 visualLines=0 "
                                             "fragments=0 columns=0 ===\n"
                                             "COLUMN_ORDER\n"
                                             "-- visual fragments before column ordering --\n"
                                             "-- final character order used by selection/copy "
                                             "--\n")));
    QVERIFY(contents.endsWith(QStringLiteral("selection/copy --\n")));
}

void TestTextOrderLog::formatLogText_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("formatted");

    // Expected rules: the texts are joined, whitespace runs collapse to one space, and the ends
    // are trimmed. Once 240 characters are kept, "..." follows, so 239 characters pass unchanged
    // while exactly 240 gain "...".
    const QString a240(240, QLatin1Char('a'));
    QTest::newRow("239 characters") << QStringList {a240.left(239)} << a240.left(239);
    QTest::newRow("240 characters") << QStringList {a240} << a240 + QStringLiteral("...");
    // Collapsing leaves 120 + 1 + 119 = 240 characters, so "bc" is dropped and "..." added.
    QTest::newRow("240 after collapsing")
        << QStringList {a240.left(120), QStringLiteral(" \t\n "), a240.left(119),
                        QStringLiteral("bc")}
        << a240.left(120) + QLatin1Char(' ') + a240.left(119) + QStringLiteral("...");
    const QString n = QStringLiteral("\U0001D45B");
    // The pair takes two UTF-16 units from position 239, so it crosses the limit, yet it is kept
    // whole rather than split.
    QTest::newRow("a surrogate pair at the cut stays whole")
        << QStringList {a240.left(239), n, QStringLiteral("b")} << a240.left(239) + n + "...";
    QTest::newRow("tabs and line breaks")
        << QStringList {QStringLiteral("\t one"), QStringLiteral("\t\n"), QStringLiteral("two \n")}
        << QStringLiteral("one two");
    QTest::newRow("empty") << QStringList() << QString();
}

void TestTextOrderLog::formatLogText()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, formatted);

    VisualFragment fragment;
    for (const QString& text : texts) {
        // Each string becomes one character entry; only its text feeds formatLogText, so the other
        // fields are left empty.
        fragment.characters.append({text, QRectF(), false, QRectF(), 0});
    }
    QCOMPARE(zelmora::formatLogText(fragment), formatted);
    // Every value gets two decimals, so 3.333 becomes 3.33, and a negative height is printed as it
    // stands.
    QCOMPARE(formatLogRect(QRectF(1, 2.5, 3.333, -4)),
             QStringLiteral("x=1.00 y=2.50 w=3.33 h=-4.00"));
}

ZELMORA_TEST_MAIN(TestTextOrderLog)
#include "tst_textorderlog.moc"
