#include "common/productconstants.h"
#include "plugin_api/idocumentimageexporter.h"
#include "plugin_api/idocumentloader.h"
#include "plugin_api/idocumentplugin.h"
#include "plugins/djvu/protocol/workfolder.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/plugins/djvu/pluginsignalrecorder.h"
#include "tests/support/testenvironment.h"

#include <csignal>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/types.h>
#endif

using namespace zelmora::Test;

// What a viewer killed with SIGKILL leaves behind, and what removes it: the DjVu converter dies
// with the process that started it, and the work folder of a process that has ended is removed
// when the plug-in is loaded, a loader starts or an exporter starts in the same folder, while
// the folder of a process still running stays. The killed viewer is played by workfolderholder,
// a process of its own.
namespace {

// Far beyond any run here, also on a busy machine; only a hang reaches it.
constexpr int watchdogMs = 180000;

const QLatin1String loaderPrefix("djvu-work-");
const QLatin1String exporterPrefix(".djvu-export-");

QString tempFolder()
{
    return QDir::homePath() + TEMP_DIR;
}

// A running workfolderholder and the line it said.
struct Holder
{
    std::unique_ptr<QProcess> process;
    QString line;
};

// Starts workfolderholder and waits for its line; fails the test when it ends without one.
Holder startHolder(const QStringList& arguments)
{
    Holder holder {std::make_unique<QProcess>(), {}};
    holder.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.process->start(QStringLiteral(ZELMORA_WORK_FOLDER_HOLDER), arguments);
    const bool said = QTest::qWaitFor(
        [&holder] {
            return holder.process->canReadLine() || holder.process->state() == QProcess::NotRunning;
        },
        watchdogMs);
    if (said && holder.process->canReadLine())
        holder.line = QString::fromLocal8Bit(holder.process->readLine()).trimmed();
    if (holder.line.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("workfolderholder %1 said nothing")
                                    .arg(arguments.join(QLatin1Char(' ')))),
                     __FILE__, __LINE__);
    }
    return holder;
}

void kill(Holder& holder)
{
    ::kill(pid_t(holder.process->processId()), SIGKILL);
    holder.process->waitForFinished(watchdogMs);
}

// The fields of /proc/PID/stat after the command's closing parenthesis: state, parent, ...
QList<QByteArray> processFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// Neither gone nor a zombie waiting to be reaped.
bool isRunning(qint64 pid)
{
    const QList<QByteArray> fields = processFields(pid);
    return !fields.isEmpty() && fields.first() != "Z";
}

// The process id of the running DjVu converter whose parent is parent, or 0.
qint64 converterOf(qint64 parent)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = processFields(pid);
        QFile command(QStringLiteral("/proc/%1/comm").arg(pid));
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent
            && command.open(QIODevice::ReadOnly) && command.readAll().trimmed() == "djvuconverter")
            return pid;
    }
    return 0;
}

QStringList workFolders(const QString& parent, const QString& prefix)
{
    return QDir(parent).entryList({prefix + QLatin1Char('*')},
                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestDjvuWorkFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sweepRemovesOnlyAbandonedFolders();
    void startingRemovesAbandonedFolders_data();
    void startingRemovesAbandonedFolders();
    void killedViewerLeavesNoConverterRunning();

private:
    // Kept loaded, as the program keeps its plug-ins.
    QPluginLoader m_pluginLoader {QStringLiteral(BRISQUEL_DJVU_PLUGIN)};
    IDocumentPlugin* m_plugin = nullptr;
    QTemporaryDir m_folder;
    QString m_small;
    QString m_long;
};

void TestDjvuWorkFolders::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("The converter dies with its parent on Linux only.");
#endif
    QObject* const root = m_pluginLoader.instance();
    QVERIFY2(root, qPrintable(m_pluginLoader.errorString()));
    m_plugin = qobject_cast<IDocumentPlugin*>(root);
    QVERIFY(m_plugin);

    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    m_small = fixtures.document(QStringLiteral("small.djvu"), DjvuFixtures::mixedPages());
    QVERIFY(!m_small.isEmpty());
    // Forty large colour pages: seconds of decoding, so that the converter is still at work
    // when the test stops it.
    const QString page = fixtures.colourPage(QStringLiteral("page.djvu"), QSize(2000, 2600), 300);
    QVERIFY(!page.isEmpty());
    QStringList arguments {QStringLiteral("-c"), QStringLiteral("long.djvu")};
    for (int copy = 0; copy < 40; ++copy) {
        const QString name = QStringLiteral("page%1.djvu").arg(copy, 2, 10, QLatin1Char('0'));
        QVERIFY(QFile::copy(page, QDir(m_folder.path()).filePath(name)));
        arguments.append(name);
    }
    QProcess djvm;
    djvm.setWorkingDirectory(m_folder.path());
    djvm.start(QStringLiteral("djvm"), arguments);
    QVERIFY(djvm.waitForFinished(watchdogMs));
    QCOMPARE(djvm.exitCode(), 0);
    m_long = QDir(m_folder.path()).filePath(QStringLiteral("long.djvu"));
}

void TestDjvuWorkFolders::sweepRemovesOnlyAbandonedFolders()
{
    const QTemporaryDir parent;
    const QTemporaryDir outside;
    QVERIFY(parent.isValid() && outside.isValid());
    const QDir folder(parent.path());
    QFile outsideFile(QDir(outside.path()).filePath(QStringLiteral("keep.txt")));
    QVERIFY(outsideFile.open(QIODevice::WriteOnly) && outsideFile.write("keep") == 4);
    outsideFile.close();

    Holder dead = startHolder({QStringLiteral("hold"), parent.path(), loaderPrefix});
    Holder live = startHolder({QStringLiteral("hold"), parent.path(), loaderPrefix});
    QVERIFY(!dead.line.isEmpty() && !live.line.isEmpty());
    kill(dead);
    // The dead process's folder holds a link out of it, which goes without what it leads to.
    QVERIFY(QFile::link(outside.path(), QDir(dead.line).filePath(QStringLiteral("out"))));
    // Near misses: a link and a file of the prefix's name, a folder of another name with a stale
    // lock, a folder without a lock that may be being made right now, and a folder of the prefix
    // inside a folder of it.
    QVERIFY(QFile::link(outside.path(), folder.filePath(loaderPrefix + QStringLiteral("link"))));
    QFile file(folder.filePath(loaderPrefix + QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(folder.mkpath(QStringLiteral("other")));
    QVERIFY(QFile::copy(QDir(dead.line).filePath(QLatin1String(WorkFolder::lockName)),
                        folder.filePath(QStringLiteral("other/") + WorkFolder::lockName)));
    QVERIFY(folder.mkpath(loaderPrefix + QStringLiteral("young")));
    const QString nested = QStringLiteral("other/") + loaderPrefix + QStringLiteral("nested");
    QVERIFY(folder.mkpath(nested));

    QCOMPARE(WorkFolder::removeAbandoned(parent.path(), loaderPrefix), 1);

    QVERIFY(!QFileInfo::exists(dead.line));
    QVERIFY(QFileInfo::exists(QDir(live.line).filePath(QLatin1String(WorkFolder::lockName))));
    for (const QString& kept :
         {loaderPrefix + QStringLiteral("link"), loaderPrefix + QStringLiteral("file"),
          QStringLiteral("other"), loaderPrefix + QStringLiteral("young"), nested}) {
        QVERIFY2(QFileInfo(folder.filePath(kept)).isSymLink()
                     || QFileInfo::exists(folder.filePath(kept)),
                 qPrintable(kept));
    }
    QVERIFY(QFileInfo::exists(outsideFile.fileName()));
    kill(live);
}

void TestDjvuWorkFolders::startingRemovesAbandonedFolders_data()
{
    QTest::addColumn<QString>("starting");

    QTest::newRow("plug-in loaded") << QStringLiteral("plug-in");
    QTest::newRow("loader started") << QStringLiteral("loader");
    QTest::newRow("exporter started") << QStringLiteral("exporter");
}

void TestDjvuWorkFolders::startingRemovesAbandonedFolders()
{
    QFETCH(QString, starting);
    const QTemporaryDir output;
    QVERIFY(output.isValid());
    const bool exporting = starting == QLatin1String("exporter");
    const QString parent = exporting ? output.path() : tempFolder();
    const QString prefix = exporting ? exporterPrefix : loaderPrefix;

    Holder dead = startHolder({QStringLiteral("hold"), parent, prefix});
    Holder live = startHolder({QStringLiteral("hold"), parent, prefix});
    QVERIFY(!dead.line.isEmpty() && !live.line.isEmpty());
    kill(dead);
    QVERIFY(QFileInfo::exists(dead.line));

    if (starting == QLatin1String("plug-in")) {
        Holder loading
            = startHolder({QStringLiteral("load"), QStringLiteral(BRISQUEL_DJVU_PLUGIN)});
        QCOMPARE(loading.line, QStringLiteral("loaded"));
        kill(loading);
    } else if (exporting) {
        const auto recorder
            = runToEnd(std::unique_ptr<IDocumentImageExporter>(
                           m_plugin->createImageExporter(m_small, output.path(), 1)),
                       false, watchdogMs);
        QVERIFY(recorder);
        QVERIFY2(recorder->finalEvent().kind == PluginSignalRecorder::Kind::Finished,
                 qPrintable(recorder->describe()));
    } else {
        const auto recorder = runToEnd(
            std::unique_ptr<IDocumentLoader>(m_plugin->createLoader(m_small)), false, watchdogMs);
        QVERIFY(recorder);
        QVERIFY2(recorder->finalEvent().kind == PluginSignalRecorder::Kind::PdfFileReady,
                 qPrintable(recorder->describe()));
    }

    QVERIFY2(!QFileInfo::exists(dead.line), qPrintable(dead.line));
    QCOMPARE(workFolders(parent, prefix), QStringList {QFileInfo(live.line).fileName()});
    kill(live);
    QCOMPARE(WorkFolder::removeAbandoned(parent, prefix), 1);
}

void TestDjvuWorkFolders::killedViewerLeavesNoConverterRunning()
{
    Holder viewer
        = startHolder({QStringLiteral("convert"), QStringLiteral(BRISQUEL_DJVU_PLUGIN), m_long});
    QCOMPARE(viewer.line, QStringLiteral("converting"));
    const qint64 converter = converterOf(viewer.process->processId());
    QVERIFY2(converter > 0, "no converter runs under the stand-in viewer");
    // Stopped, so that it cannot finish on its own before its parent is killed.
    QCOMPARE(::kill(pid_t(converter), SIGSTOP), 0);
    const QStringList leftBehind = workFolders(tempFolder(), loaderPrefix);
    QCOMPARE(leftBehind.size(), 1);

    kill(viewer);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(converter), watchdogMs);

    // The folder outlives the viewer, until the next start removes it.
    QCOMPARE(workFolders(tempFolder(), loaderPrefix), leftBehind);
    QCOMPARE(WorkFolder::removeAbandoned(tempFolder(), loaderPrefix), 1);
    QVERIFY(workFolders(tempFolder(), loaderPrefix).isEmpty());
}

ZELMORA_TEST_MAIN(TestDjvuWorkFolders)
#include "tst_djvuworkfolders.moc"
