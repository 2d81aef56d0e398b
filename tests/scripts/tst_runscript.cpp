#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace zelmora::Test;

namespace {

// Stands in for cmake: writes each call into a log, makes the cache on configuring and a
// program that logs its arguments on building, and fails while FAKE_CMAKE_FAIL is set.
const char fakeCmake[] = R"(#!/bin/sh
echo "$1" >> "$FAKE_CMAKE_LOG"
[ -z "${FAKE_CMAKE_FAIL:-}" ] || exit 1
case "$1" in
-S) touch "$4/CMakeCache.txt" ;;
--build)
    mkdir -p "$2/main"
    printf '#!/bin/sh\necho "run $*" >> "%s"\n' "$FAKE_PROGRAM_LOG" > "$2/main/brisquel"
    chmod +x "$2/main/brisquel" ;;
esac
)";

QStringList lines(const QString& path)
{
    const QString text = QString::fromUtf8(readFile(path));
    return text == QStringLiteral("(unreadable)")
        ? QStringList()
        : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The run command over a source tree of its own with a stand-in for cmake: it builds when the
// program is missing or a source changed since the last successful build, and otherwise starts
// the program without asking the build tool.
class TestRunScript : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void buildsOnlyAfterAChange();
    void failedBuildIsTriedAgain();

private:
    // Runs the command with the arguments; its exit code.
    int run(const QStringList& arguments, bool failingBuild = false);
    // Returns once a file written now gets a later time than the last stamp, so that a change
    // made next is seen as newer even on a coarse file-system clock.
    void waitPastTheStamp() const;
    QString source(const QString& relative) const { return m_tree->filePath(relative); }
    QStringList cmakeCalls() const { return lines(m_tools->filePath(QStringLiteral("cmake.log"))); }
    QStringList programRuns() const
    {
        return lines(m_tools->filePath(QStringLiteral("program.log")));
    }

    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<QTemporaryDir> m_tools;
};

void TestRunScript::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    m_tools = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid() && m_tools->isValid());
    QVERIFY(QDir().mkpath(source(QStringLiteral("scripts"))));
    QVERIFY(QDir().mkpath(source(QStringLiteral("main"))));
    QVERIFY(QFile::copy(QStringLiteral(ZELMORA_RUN_SCRIPT), source(QStringLiteral("scripts/run"))));
    QVERIFY(writeFile(source(QStringLiteral("CMakeLists.txt")), "project(tree)\n"));
    QVERIFY(writeFile(source(QStringLiteral("main/main.cpp")), "int main() {}\n"));
    const QString cmake = m_tools->filePath(QStringLiteral("cmake"));
    QVERIFY(writeFile(cmake, fakeCmake));
    QVERIFY(QFile::setPermissions(cmake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

int TestRunScript::run(const QStringList& arguments, bool failingBuild)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       m_tools->path() + QLatin1Char(':')
                           + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("FAKE_CMAKE_LOG"),
                       m_tools->filePath(QStringLiteral("cmake.log")));
    environment.insert(QStringLiteral("FAKE_PROGRAM_LOG"),
                       m_tools->filePath(QStringLiteral("program.log")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("BUILD_DIR"));
    if (failingBuild)
        environment.insert(QStringLiteral("FAKE_CMAKE_FAIL"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("bash"),
                  QStringList {source(QStringLiteral("scripts/run"))} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void TestRunScript::waitPastTheStamp() const
{
    const QString stamp = source(QStringLiteral("build-release/run-sources.stamp"));
    const QDateTime stamped = QFileInfo(stamp).lastModified();
    const QString probe = m_tools->filePath(QStringLiteral("probe"));
    do {
        QVERIFY(writeFile(probe, "probe"));
    } while (QFileInfo(probe).lastModified() <= stamped);
}

void TestRunScript::buildsOnlyAfterAChange()
{
    QCOMPARE(run({QStringLiteral("a.pdf")}), 0);
    QCOMPARE(cmakeCalls(), QStringList({QStringLiteral("-S"), QStringLiteral("--build")}));
    QCOMPARE(programRuns(), QStringList {QStringLiteral("run a.pdf")});

    QCOMPARE(run({QStringLiteral("b.pdf"), QStringLiteral("c.pdf")}), 0);
    QCOMPARE(cmakeCalls().size(), 2);
    QCOMPARE(programRuns().last(), QStringLiteral("run b.pdf c.pdf"));

    waitPastTheStamp();
    QVERIFY(writeFile(source(QStringLiteral("main/main.cpp")), "int main() { return 0; }\n"));
    QCOMPARE(run({}), 0);
    QCOMPARE(cmakeCalls().size(), 3);
    QCOMPARE(cmakeCalls().last(), QStringLiteral("--build"));
    QCOMPARE(run({}), 0);
    QCOMPARE(cmakeCalls().size(), 3);

    // A removed file leaves no file to be newer; its folder is.
    waitPastTheStamp();
    QVERIFY(QFile::remove(source(QStringLiteral("main/main.cpp"))));
    QCOMPARE(run({}), 0);
    QCOMPARE(cmakeCalls().size(), 4);
    QCOMPARE(programRuns().size(), 5);
}

void TestRunScript::failedBuildIsTriedAgain()
{
    QCOMPARE(run({}), 0);
    waitPastTheStamp();
    QVERIFY(writeFile(source(QStringLiteral("main/view.cpp")), "void view() {}\n"));

    QCOMPARE(run({QStringLiteral("a.pdf")}, true), 1);
    QCOMPARE(programRuns().size(), 1);
    QCOMPARE(cmakeCalls().size(), 3);

    QCOMPARE(run({QStringLiteral("a.pdf")}), 0);
    QCOMPARE(cmakeCalls().size(), 4);
    QCOMPARE(programRuns().last(), QStringLiteral("run a.pdf"));
}

ZELMORA_TEST_MAIN(TestRunScript)

#include "tst_runscript.moc"
