#pragma once

#include <QApplication>
#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace zelmora::Test {

// Points HOME and the XDG folders at a fresh temporary folder, so that settings, caches and
// per-user folders written by a test never touch the real home. Must run before the
// application object is made; the folder is removed when the object is destroyed.
class IsolatedHome
{
public:
    IsolatedHome();

    QString path() const { return m_directory.path(); }

private:
    QTemporaryDir m_directory;
};

// Waits for every job on the program's thread pools. Jobs hold what they read only where a view
// adopted the document; a test's own pages and documents, destroyed with the test object, must
// outlive the renders, reads and searches started on them.
void settleJobs();

// Work a test holds under way on purpose: a page's calls held, the pool gated. Waiting for the
// pool while any is held would wait for the test itself. Thread-safe.
void noteHeldWork(int change);
// Waits for every job on the program's pools unless work is held; for the objects a test owns
// that jobs may still reach.
void settleJobsUnlessHeld();

// How a child run of the test program ended.
struct ChildRun
{
    // False when it had not ended once the watchdog expired, and was killed.
    bool ended = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray output;
};

// Runs the test program again with `argument` alone (see ZELMORA_TEST_MAIN_WITH_CHILD), its error
// output forwarded to the test's, and waits for its end; a child still running when the watchdog
// expires is killed.
ChildRun runChild(const char* argument);

} // namespace zelmora::Test

// The body of a test program's main() after its child runs: an isolated home and a widgets
// application on the offscreen platform unless the environment names another.
#define ZELMORA_TEST_RUN(TestObject)                                                               \
    const zelmora::Test::IsolatedHome home;                                                        \
    QApplication app(argc, argv);                                                                  \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
    TestObject tc;                                                                                 \
    QTEST_SET_MAIN_SOURCE_PATH                                                                     \
    const int result = QTest::qExec(&tc, argc, argv);                                              \
    zelmora::Test::settleJobs();                                                                   \
    return result;

// Like QTEST_MAIN, with an isolated home and a widgets application on the offscreen platform
// unless the environment names another.
#define ZELMORA_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        ZELMORA_TEST_RUN(TestObject)                                                               \
    }

// As ZELMORA_TEST_MAIN, except that given `argument` first the program is the child of a test
// (runChild) and returns childMain(1, argv), in the isolated home of the test that started it.
#define ZELMORA_TEST_MAIN_WITH_CHILD(TestObject, argument, childMain)                              \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        if (argc > 1 && qstrcmp(argv[1], argument) == 0) {                                         \
            return childMain(1, argv);                                                             \
        }                                                                                          \
        ZELMORA_TEST_RUN(TestObject)                                                               \
    }
