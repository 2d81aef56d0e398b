/*
 * Tests that scripted test plugins, loaded through DocumentPluginManager, end each loader or image
 * export with exactly one final signal, delivered on the GUI thread. Each test writes a JSON
 * script into book.sdoc with PluginFixtures::writeScript and asks the manager for a loader or
 * exporter. TaskHost collects its signals while runToTheEnd starts it, optionally cancels it after
 * a given number of progress signals, and waits until the host has deleted it. The recorded events
 * are then compared with the expected list after every {dir} is replaced by the scratch folder
 * path. A last test deletes a loader that is still waiting and checks that only its progress
 * arrived.
 */
#include "main/documentpluginmanager.h"
#include "plugin_api/idocumentimageexporter.h"
#include "plugin_api/idocumentloader.h"
#include "tests/main/pluginfixtures.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

using namespace zelmora::Test;

namespace {

// Receives the signals of one loader or exporter as the main window does: connected by
// signature with the automatic connection type, handled on the GUI thread, the object deleted
// later when its final signal arrives. Records each signal as "name(arguments)".
class TaskHost : public QObject
{
    Q_OBJECT

public:
    void watchLoader(QObject* loader)
    {
        connect(loader, SIGNAL(progress(int, int, QString)), this,
                SLOT(onProgress(int, int, QString)));
        connect(loader, SIGNAL(pdfFileReady(QString)), this, SLOT(onPdfFileReady(QString)));
        connect(loader, SIGNAL(pdfDataReady(QByteArray)), this, SLOT(onPdfDataReady(QByteArray)));
        connect(loader, SIGNAL(failed(QString)), this, SLOT(onFailed(QString)));
    }

    void watchExporter(QObject* exporter)
    {
        connect(exporter, SIGNAL(progress(int, int, QString)), this,
                SLOT(onProgress(int, int, QString)));
        connect(exporter, SIGNAL(imageExported(QString)), this, SLOT(onImageExported(QString)));
        connect(exporter, SIGNAL(finished()), this, SLOT(onFinished()));
        connect(exporter, SIGNAL(failed(QString)), this, SLOT(onFailed(QString)));
    }

    // Counts every recorded progress event, stray ones included.
    int progressCount() const { return m_events.filter(QStringLiteral("progress(")).size(); }
    const QStringList& events() const { return m_events; }
    // Slots that ran off the GUI thread or without a sender.
    int strayCalls() const { return m_strayCalls; }

signals:
    void ended();

private slots:
    void onProgress(int current, int total, const QString& detail)
    {
        record(QStringLiteral("progress(%1,%2,%3)").arg(current).arg(total).arg(detail));
    }
    void onImageExported(const QString& filePath)
    {
        record(QStringLiteral("imageExported(%1)").arg(filePath));
    }
    void onPdfFileReady(const QString& pdfPath)
    {
        end(QStringLiteral("pdfFileReady(%1)").arg(pdfPath));
    }
    void onPdfDataReady(const QByteArray& pdfData)
    {
        end(QStringLiteral("pdfDataReady(%1)").arg(QString::fromLatin1(pdfData)));
    }
    void onFailed(const QString& message) { end(QStringLiteral("failed(%1)").arg(message)); }
    void onFinished() { end(QStringLiteral("finished()")); }

private:
    void record(const QString& event)
    {
        // A queued delivery runs on the host's thread with sender() set; a slot run on a worker
        // thread, or called without a signal, counts as stray.
        if (QThread::currentThread() != thread() || !sender()) {
            ++m_strayCalls;
        }
        m_events.append(event);
    }

    void end(const QString& event)
    {
        record(event);
        // deleteLater defers the delete until control returns to the event loop, so the task is
        // not destroyed while it is still emitting; the check covers slots called without a
        // sender.
        if (sender()) {
            sender()->deleteLater();
        }
        emit ended();
    }

    QStringList m_events;
    int m_strayCalls = 0;
};

// Replaces every {dir} with the folder path; the text is taken by value, so the caller's string is
// left unchanged.
QString placed(QString text, const QString& folder)
{
    return text.replace(QStringLiteral("{dir}"), folder);
}

} // namespace

class TestTestPlugins : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loaderEndsOnce_data();
    void loaderEndsOnce();
    void exporterEndsOnce_data();
    void exporterEndsOnce();
    void deletedWhileWaitingEmitsNothing_data();
    void deletedWhileWaitingEmitsNothing();

private:
    // Starts the task, cancels it once its progress has arrived when asked to, and waits until
    // the host has deleted it; then lets any stray signal arrive.
    void runToTheEnd(QObject* task, const TaskHost& host, int progressBeforeCancel,
                     const std::function<void()>& start, const std::function<void()>& cancel);
    QString path(const QString& relative) const { return m_directory->filePath(relative); }

    // Made anew in each init so every test gets an empty folder, and the previous folder is
    // removed when it is replaced.
    std::unique_ptr<QTemporaryDir> m_directory;
    DocumentPluginManager m_manager;
};

void TestTestPlugins::init()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
    // The manager lives for the whole test case, so plugins are loaded only the first time, while
    // nothing is supported yet.
    if (m_manager.supportedExtensions().isEmpty()) {
        m_manager.loadPluginsFrom({testPluginFolder});
    }
    // Every test writes book.sdoc, so the test plugin must claim that extension.
    QVERIFY(m_manager.canOpen(QStringLiteral("book.sdoc")));
}

void TestTestPlugins::runToTheEnd(QObject* task, const TaskHost& host, int progressBeforeCancel,
                                  const std::function<void()>& start,
                                  const std::function<void()>& cancel)
{
    // The QPointer becomes null when the host deletes the task, which is how the end of the task
    // is observed.
    const QPointer<QObject> alive(task);
    start();
    // -1 means the task runs to its end without being cancelled.
    if (progressBeforeCancel >= 0) {
        // Waiting for the exact count means the cancel comes only after all progress has arrived,
        // while the task is waiting for it.
        QTRY_COMPARE_WITH_TIMEOUT(host.progressCount(), progressBeforeCancel,
                                  zelmora::Test::tryTimeoutMs);
        // The task must still exist here, meaning it did not end early.
        QVERIFY(alive);
        cancel();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!alive, zelmora::Test::tryTimeoutMs);
    // Delivers anything posted after the delete, so a second final signal would show up in the
    // events.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TestTestPlugins::loaderEndsOnce_data()
{
    QTest::addColumn<QJsonObject>("script");
    // -1: not cancelled; otherwise cancelled once this many progress signals have arrived.
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QStringList>("events");

    // A progress entry given as a string yields progress(step, count, text): two strings give 1,2
    // and 2,2.
    const QJsonArray twoSteps {"Reading", "Converting"};
    const QStringList twoStepEvents {"progress(1,2,Reading)", "progress(2,2,Converting)"};
    QTest::newRow("file, inside start")
        << QJsonObject {{"progress", twoSteps}, {"result", "file"}, {"pdf", "book.pdf"}} << -1
        << twoStepEvents + QStringList {"pdfFileReady({dir}/book.pdf)"};
    QTest::newRow("file, from its thread")
        << QJsonObject {{"emitFrom", "thread"}, {"result", "file"}, {"pdf", "{dir}/other.pdf"}}
        << -1 << QStringList {"pdfFileReady({dir}/other.pdf)"};
    // pdfDataReady carries the file's bytes, which loaderEndsOnce writes as "%PDF-1.4 scripted".
    QTest::newRow("bytes, from its thread")
        << QJsonObject {{"emitFrom", "thread"},
                        {"progress", twoSteps},
                        {"result", "data"},
                        {"pdf", "book.pdf"}}
        << -1 << twoStepEvents + QStringList {"pdfDataReady(%PDF-1.4 scripted)"};
    // A file that cannot be read ends in failed, with a message naming its full path.
    QTest::newRow("bytes of a missing file")
        << QJsonObject {{"result", "data"}, {"pdf", "missing.pdf"}} << -1
        << QStringList {"failed(Cannot read {dir}/missing.pdf)"};
    QTest::newRow("failure with a message, from its thread")
        << QJsonObject {{"emitFrom", "thread"}, {"result", "fail"}, {"message", "Torn file"}} << -1
        << QStringList {"failed(Torn file)"};
    QTest::newRow("failure without a message")
        << QJsonObject {{"result", "fail"}, {"message", ""}} << -1 << QStringList {"failed()"};
    // An object entry sets its own numbers, so the total may be 0; an empty object gives zeros and
    // an empty detail.
    QTest::newRow("progress with its own numbers")
        << QJsonObject {{"progress",
                         QJsonArray {QJsonObject {{"current", 3}, {"total", 0}, {"detail", "Scan"}},
                                     QJsonObject()}},
                        {"result", "file"},
                        {"pdf", "book.pdf"}}
        << -1
        << QStringList {"progress(3,0,Scan)", "progress(0,0,)", "pdfFileReady({dir}/book.pdf)"};
    // cancelAfter 2 cancels once both progress signals have arrived; a cancelled loader fails with
    // an empty message unless the script gives cancelMessage.
    QTest::newRow("cancelled while waiting, inside start")
        << QJsonObject {{"progress", twoSteps}, {"result", "waitForCancel"}} << 2
        << twoStepEvents + QStringList {"failed()"};
    QTest::newRow("cancelled while waiting on its thread, with a message")
        << QJsonObject {{"emitFrom", "thread"},
                        {"progress", twoSteps},
                        {"result", "waitForCancel"},
                        {"cancelMessage", "Stopped"}}
        << 2 << twoStepEvents + QStringList {"failed(Stopped)"};
}

void TestTestPlugins::loaderEndsOnce()
{
    QFETCH(QJsonObject, script);
    QFETCH(int, cancelAfter);
    QFETCH(QStringList, events);

    QFile pdf(path(QStringLiteral("book.pdf")));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4 scripted");
    pdf.close();
    // Only the pdf entry may hold {dir}; it is expanded before the script is written.
    if (script.contains(QLatin1String("pdf"))) {
        script.insert(QStringLiteral("pdf"),
                      placed(script.value(QLatin1String("pdf")).toString(), m_directory->path()));
    }
    const QString document = path(QStringLiteral("book.sdoc"));
    QVERIFY(PluginFixtures::writeScript(document, {{"loader", script}}));

    IDocumentLoader* const loader = m_manager.createLoader(document);
    QVERIFY(loader);
    TaskHost host;
    host.watchLoader(loader);
    runToTheEnd(
        loader, host, cancelAfter, [loader] { loader->start(); }, [loader] { loader->cancel(); });

    QStringList expected;
    for (const QString& event : std::as_const(events)) {
        expected.append(placed(event, m_directory->path()));
    }
    QCOMPARE(host.events(), expected);
    QCOMPARE(host.strayCalls(), 0);
}

void TestTestPlugins::exporterEndsOnce_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QStringList>("events");

    // Each image is announced before its progress; the files are numbered from 001 in the output
    // folder.
    const QStringList twoImages {
        "imageExported({dir}/out/image-001.png)", "progress(1,2,Image 1 of 2)",
        "imageExported({dir}/out/image-002.png)", "progress(2,2,Image 2 of 2)"};
    QTest::newRow("finished, inside start") << QJsonObject {{"images", 2}} << "out" << -1 << -1
                                            << twoImages + QStringList {"finished()"};
    // A limit of 2 stops a five-image script after two images.
    QTest::newRow("finished, from its thread, limited")
        << QJsonObject {{"emitFrom", "thread"}, {"images", 5}} << "out" << 2 << -1
        << twoImages + QStringList {"finished()"};
    QTest::newRow("no images") << QJsonObject() << "out" << -1 << -1 << QStringList {"finished()"};
    QTest::newRow("failure with a message, from its thread")
        << QJsonObject {{"emitFrom", "thread"},
                        {"images", 2},
                        {"result", "fail"},
                        {"message", "Disk full"}}
        << "out" << -1 << -1 << twoImages + QStringList {"failed(Disk full)"};
    QTest::newRow("failure without a message")
        << QJsonObject {{"result", "fail"}} << "out" << -1 << -1 << QStringList {"failed()"};
    // An output folder that does not exist fails on the first image, so nothing is announced
    // before the failure.
    QTest::newRow("folder that cannot be written")
        << QJsonObject {{"images", 2}} << "missing" << -1 << -1
        << QStringList {"failed(Cannot write {dir}/missing/image-001.png)"};
    // Cancelled after the progress of both images, the exporter fails with no message.
    QTest::newRow("cancelled while waiting on its thread")
        << QJsonObject {{"emitFrom", "thread"}, {"images", 2}, {"result", "waitForCancel"}} << "out"
        << -1 << 2 << twoImages + QStringList {"failed()"};
}

void TestTestPlugins::exporterEndsOnce()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, outputFolder);
    QFETCH(int, limit);
    QFETCH(int, cancelAfter);
    QFETCH(QStringList, events);

    QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
    script.insert(QStringLiteral("supported"), true);
    const QString document = path(QStringLiteral("book.sdoc"));
    QVERIFY(PluginFixtures::writeScript(document, {{"imageExport", script}}));

    IDocumentImageExporter* const exporter
        = m_manager.createImageExporter(document, path(outputFolder), limit);
    QVERIFY(exporter);
    TaskHost host;
    host.watchExporter(exporter);
    runToTheEnd(
        exporter, host, cancelAfter, [exporter] { exporter->start(); },
        [exporter] { exporter->cancel(); });

    QStringList expected;
    for (const QString& event : std::as_const(events)) {
        expected.append(placed(event, m_directory->path()));
    }
    QCOMPARE(host.events(), expected);
    QCOMPARE(host.strayCalls(), 0);
    // Files on disk must match the imageExported events one for one; the missing-folder row
    // expects none.
    const QStringList written = QDir(path(QStringLiteral("out"))).entryList(QDir::Files);
    QCOMPARE(written.size(), expected.filter(QStringLiteral("imageExported(")).size());
}

void TestTestPlugins::deletedWhileWaitingEmitsNothing_data()
{
    QTest::addColumn<QString>("emitFrom");

    QTest::newRow("inside start") << "start";
    QTest::newRow("its thread") << "thread";
}

// The owner may delete a loader that has not ended (the main window does so when it closes):
// its thread is joined and no final signal follows.
void TestTestPlugins::deletedWhileWaitingEmitsNothing()
{
    QFETCH(QString, emitFrom);

    const QString document = path(QStringLiteral("book.sdoc"));
    QVERIFY(PluginFixtures::writeScript(document,
                                        {{"loader",
                                          QJsonObject {{"emitFrom", emitFrom},
                                                       {"progress", QJsonArray {"Reading"}},
                                                       {"result", "waitForCancel"}}}}));
    // The test owns this loader, so resetting it deletes the loader while it is still waiting to
    // be cancelled.
    auto loader = std::unique_ptr<IDocumentLoader>(m_manager.createLoader(document));
    QVERIFY(loader);
    TaskHost host;
    host.watchLoader(loader.get());
    loader->start();
    // One progress signal shows that the loader has started and is now waiting.
    QTRY_COMPARE_WITH_TIMEOUT(host.progressCount(), 1, zelmora::Test::tryTimeoutMs);

    loader.reset();
    // Delivers anything the deletion might have posted, so a late final signal would be recorded
    // and fail the comparison.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(host.events(), QStringList {QStringLiteral("progress(1,1,Reading)")});
}

ZELMORA_TEST_MAIN(TestTestPlugins)
#include "tst_testplugins.moc"
