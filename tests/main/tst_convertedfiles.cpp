#include "common/productconstants.h"
#include "main/browsertabwidget.h"
#include "main/convertedfiles.h"
#include "main/documentpluginmanager.h"
#include "main/documentprogressdialog.h"
#include "main/mainwindow.h"
#include "tests/main/pluginfixtures.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace zelmora::Test;

// Converted PDF files in the per-user Temp folder: opened through the scripted test plug-in, each
// goes when its tab closes or the window goes, while a PDF the user opened stays; files that a
// run which no longer runs left behind are removed at start-up, those of a running one stay.
namespace {

constexpr int timeoutMs = 20000;

QString tempFolder()
{
    return QDir::homePath() + TEMP_DIR;
}

BrowserTabWidget* tabsOf(const MainWindow& window)
{
    return window.findChild<BrowserTabWidget*>(QStringLiteral("tabWidget"));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The id of a process that has ended.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    const qint64 id = process.processId();
    process.waitForFinished();
    return id;
}

} // namespace

class TestConvertedFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void removedWithItsTab_data();
    void removedWithItsTab();
    void leftoversOfEndedRunsOnly();

private:
    // A document of the scripted plug-in whose loader hands back pdf.
    QString document(const QString& name, const QString& pdf) const;
    // Opens path in m_window and waits for its tab.
    bool open(const QString& path);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void TestConvertedFiles::initTestCase()
{
    Q_INIT_RESOURCE(shell);
}

void TestConvertedFiles::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir(tempFolder()).removeRecursively());
    QVERIFY(QDir().mkpath(tempFolder()));
    m_window = std::make_unique<MainWindow>();
    m_window->pluginManager()->loadPluginsFrom({testPluginFolder});
    m_window->show();
}

void TestConvertedFiles::cleanup()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folder.reset();
}

QString TestConvertedFiles::document(const QString& name, const QString& pdf) const
{
    const QString path = m_folder->filePath(name);
    const QJsonObject loader {{QStringLiteral("result"), QStringLiteral("file")},
                              {QStringLiteral("pdf"), pdf}};
    return PluginFixtures::writeScript(path, {{QStringLiteral("loader"), loader}}) ? path
                                                                                   : QString();
}

bool TestConvertedFiles::open(const QString& path)
{
    const int before = tabsOf(*m_window)->count();
    m_window->openDocument(path);
    return QTest::qWaitFor([&] { return tabsOf(*m_window)->count() == before + 1; }, timeoutMs)
        && QTest::qWaitFor(
               [&] { return m_window->findChildren<DocumentProgressDialog*>().isEmpty(); },
               timeoutMs);
}

void TestConvertedFiles::removedWithItsTab_data()
{
    QTest::addColumn<bool>("inTemp");
    QTest::addColumn<bool>("closeTab");

    QTest::newRow("converted, tab closed") << true << true;
    QTest::newRow("converted, window gone") << true << false;
    QTest::newRow("user's own PDF, tab closed") << false << true;
    QTest::newRow("user's own PDF, window gone") << false << false;
}

void TestConvertedFiles::removedWithItsTab()
{
    QFETCH(bool, inTemp);
    QFETCH(bool, closeTab);

    PdfBuilder builder;
    builder.addPage();
    const QString pdf = builder.saveIn(inTemp ? tempFolder() : m_folder->path(),
                                       QStringLiteral("report-0123456789abcdef.pdf"));
    QVERIFY(!pdf.isEmpty());
    // A second document keeps its converted file while the first goes.
    const QString other = builder.saveIn(tempFolder(), QStringLiteral("other.pdf"));
    QVERIFY(!other.isEmpty());
    const MessageBoxCloser boxes;
    QVERIFY(open(document(QStringLiteral("report.sdoc"), pdf)));
    QVERIFY(open(document(QStringLiteral("other.sdoc"), other)));
    QCOMPARE(boxes.titles(), QStringList());
    QVERIFY(QFile::exists(pdf));

    if (closeTab) {
        emit tabsOf(*m_window)->tabCloseRequested(0);
        QCOMPARE(tabsOf(*m_window)->count(), 1);
        QCOMPARE(QFile::exists(pdf), !inTemp);
        QVERIFY(QFile::exists(other));
    }
    m_window.reset();
    QCOMPARE(QFile::exists(pdf), !inTemp);
    QVERIFY(!QFile::exists(other));
}

void TestConvertedFiles::leftoversOfEndedRunsOnly()
{
    const QDir temp(tempFolder());
    // A run that still runs: this process holds its lock.
    QLockFile running(temp.filePath(QStringLiteral("converted-1.lock")));
    running.setStaleLockTime(0);
    QVERIFY(running.tryLock(0));
    const QString kept = temp.filePath(QStringLiteral("kept.pdf"));
    QVERIFY(writeFile(kept, "%PDF"));
    QVERIFY(writeFile(temp.filePath(QStringLiteral("converted-1.list")), kept.toUtf8()));

    // A run that ended without cleaning up, its lock naming a process that has ended.
    const qint64 ended = endedProcessId();
    QVERIFY(ended > 0);
    const QString leftLock = temp.filePath(QStringLiteral("converted-%1.lock").arg(ended));
    const QString leftList = temp.filePath(QStringLiteral("converted-%1.list").arg(ended));
    QVERIFY(writeFile(leftLock, QByteArray::number(ended) + "\nbrisquel\n\n"));
    const QString left = temp.filePath(QStringLiteral("left.pdf"));
    QVERIFY(writeFile(left, "%PDF"));
    // Outside the Temp folder nothing is removed, whatever the list says.
    const QString outside = m_folder->filePath(QStringLiteral("outside.pdf"));
    QVERIFY(writeFile(outside, "%PDF"));
    QVERIFY(writeFile(leftList, (left + QLatin1Char('\n') + outside).toUtf8()));

    ConvertedFiles::instance()->removeLeftovers();

    QVERIFY(!QFile::exists(left));
    QVERIFY(!QFile::exists(leftList));
    QVERIFY(!QFile::exists(leftLock));
    QVERIFY(QFile::exists(outside));
    QVERIFY(QFile::exists(kept));
    QVERIFY(QFile::exists(temp.filePath(QStringLiteral("converted-1.list"))));
    QVERIFY(running.isLocked());
}

ZELMORA_TEST_MAIN(TestConvertedFiles)
#include "tst_convertedfiles.moc"
