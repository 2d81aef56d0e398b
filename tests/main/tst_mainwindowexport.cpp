/*
 * Drives the main window's Extract images button against documents whose script tells the test
 * plug-in how to export, then checks the message boxes, the last save path in AppConfig, whether
 * the output folder exists, and the URL handed to the desktop. Before every case, init makes a
 * fresh temporary folder and a shown window with the test plug-ins loaded. After every case,
 * cleanup drops the window, runs deferred deletes, and only then removes the folder. openDocument
 * writes the script and waits for the tab. exportInto answers each modal dialog as it comes and
 * waits for the progress dialog to go. The data-driven exports case joins the two for each row.
 */
#include "common/appconfig.h"
#include "main/browsertabwidget.h"
#include "main/documentpluginmanager.h"
#include "main/documentprogressdialog.h"
#include "main/mainwindow.h"
#include "tests/main/documenttabsupport.h"
#include "tests/main/pluginfixtures.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"

#include <memory>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

using namespace zelmora::Test;

// Image export from the main window through the scripted test plug-in: the output folder's name,
// the folder opened at the end, every message, and cancelling the folder dialog or the export.
namespace {

// Upper bound in milliseconds for every wait on a tab appearing or a progress dialog going; a run
// that takes longer fails that wait instead of hanging.
constexpr int timeoutMs = 20000;

// Receives the URLs the window asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // With a handler for the file scheme, QDesktopServices::openUrl calls open on this object
    // instead of launching anything, so the test sees which folder the window would show.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unregistering on destruction keeps the handler from pointing at a destroyed object; each
    // case keeps its recorder on the stack for just that case.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // URLs in the order they were asked for; the cases expect either none or exactly one folder
    // URL.
    QList<QUrl> urls;

public slots:
    // Must be a slot, because setUrlHandler finds the method by the name given as a string.
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

// Each private slot is a Qt Test case; the helpers share m_folder and m_window, which init builds
// anew before every case.
class TestMainWindowExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exports_data();
    void exports();
    void cancellingTheFolderDialogChangesNothing();
    void cancelFromTheProgressDialog();

private:
    // Opens a document tab for a document of the name whose script exports as exportScript says.
    bool openDocument(const QString& name, const QJsonObject& exportScript);
    // Clicks Extract images and answers the folder dialog with folder (or cancels it); returns
    // the boxes shown as "title: text".
    QStringList exportInto(const QString& folder, bool waitForEnd = true);

    // Holds the documents, the converted PDF and the export folders; cleanup destroys it after the
    // window, so nothing the window still uses is removed under it.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void TestMainWindowExport::initTestCase()
{
    // Registers the shell resource bundle once for the run, before init builds any MainWindow.
    Q_INIT_RESOURCE(shell);
}

void TestMainWindowExport::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_window = std::make_unique<MainWindow>();
    // Only plug-ins from testPluginFolder are loaded, so the scripted plug-ins decide how these
    // documents load and export.
    m_window->pluginManager()->loadPluginsFrom({testPluginFolder});
    m_window->show();
}

void TestMainWindowExport::cleanup()
{
    // The window goes first and its deferred deletes are run, so objects it scheduled with
    // deleteLater are gone before the temporary folder is removed.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folder.reset();
}

bool TestMainWindowExport::openDocument(const QString& name, const QJsonObject& exportScript)
{
    // The loader half of the script points at a one-page PDF made in the same folder, so the
    // document opens into a tab with a real page.
    PdfBuilder builder;
    builder.addPage();
    const QString pdf = builder.saveIn(m_folder->path(), QStringLiteral("converted.pdf"));
    const QString path = m_folder->filePath(name);
    const QJsonObject script {
        {"loader", QJsonObject {{"result", "file"}, {"pdf", pdf}}},
        {"imageExport", exportScript},
    };
    // Failing to write the PDF or the script returns false, so the caller's QVERIFY fails before
    // any export is tried.
    if (pdf.isEmpty() || !PluginFixtures::writeScript(path, script))
        return false;
    m_window->openDocument(path);
    auto* const tabs = m_window->findChild<BrowserTabWidget*>(QStringLiteral("tabWidget"));
    // The fresh window from init has no tabs, so one tab means the document loaded.
    return QTest::qWaitFor([tabs] { return tabs->count() == 1; }, timeoutMs);
}

QStringList TestMainWindowExport::exportInto(const QString& folder, bool waitForEnd)
{
    QStringList boxes;
    // The answerer is called with each modal the export shows; boxes is captured by reference, so
    // the text of every message box is kept in the order shown.
    const ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* const dialog = qobject_cast<QFileDialog*>(modal)) {
            // An empty folder means cancel, as cancellingTheFolderDialogChangesNothing uses.
            if (folder.isEmpty()) {
                dialog->reject();
            } else {
                dialog->setDirectory(folder);
                // Typing the folder into the name field before accepting selects that folder.
                // QFileDialog declares accept as protected, so it is called through QDialog, and
                // the virtual call still reaches QFileDialog's override.
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder);
                static_cast<QDialog*>(dialog)->accept();
            }
            // Returns true for the dialogs handled here and false for any other modal.
            return true;
        }
        if (auto* const box = qobject_cast<QMessageBox*>(modal)) {
            boxes.append(box->windowTitle() + QStringLiteral(": ") + box->text());
            // Each box is closed with Ok so that the export can go on.
            box->button(QMessageBox::Ok)->click();
            return true;
        }
        return false;
    });
    m_window->findChild<QToolButton*>(QStringLiteral("btnExport"))->click();
    if (waitForEnd) {
        // The progress dialog going away marks the end of the export.
        const bool ended = QTest::qWaitFor(
            [this] { return m_window->findChildren<DocumentProgressDialog*>().isEmpty(); },
            timeoutMs);
        // A time-out is added as an extra line, so the caller's comparison of boxes shows it.
        if (!ended)
            boxes.append(QStringLiteral("the export did not end"));
        // Gives events posted as the export ends a chance to run before the caller checks boxes
        // and URLs.
        QTest::qWait(100);
    }
    return boxes;
}

void TestMainWindowExport::exports_data()
{
    // Per row: the document name, the export script, the output folder's name inside the chosen
    // folder, the expected boxes, whether that folder is opened, and whether the folder dialog is
    // accepted, which shows in the last save path.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("opensFolder");
    QTest::addColumn<bool>("asksForFolder");
    // Whether the output folder is there before the export, and after it.
    QTest::addColumn<bool>("folderBefore");
    QTest::addColumn<bool>("folderAfter");

    // Two images are written; the exports case then expects image-002.png in the folder it made.
    const QJsonObject exporting {{"supported", true}, {"images", 2}};
    // The folder is named after the file with its suffix dropped: report.sdoc gives report_images.
    QTest::newRow("exported") << "report.sdoc" << exporting << "report_images" << QStringList()
                              << true << true << false << true;
    // annual.report.sdoc gives annual.report_images, so only the last suffix is dropped.
    QTest::newRow("two dots in the name")
        << "annual.report.sdoc" << exporting << "annual.report_images" << QStringList() << true
        << true << false << true;
    // Nothing is asked for and no empty folder is left behind.
    QTest::newRow("no image export")
        << "report.sdoc" << QJsonObject {{"supported", false}} << "report_images"
        << QStringList {"Export Images: This document format does not support embedded image "
                        "export yet."}
        << false << false << false << false;
    // Unlike the unsupported row, the folder is asked for here, and the failure comes after the
    // choice.
    QTest::newRow("no exporter") << "report.sdoc"
                                 << QJsonObject {{"supported", true}, {"create", false}}
                                 << "report_images"
                                 << QStringList {"Export Images: Unable to create image exporter."}
                                 << false << true << false << false;
    QTest::newRow("fails with a message")
        << "report.sdoc"
        << QJsonObject {{"supported", true}, {"result", "fail"}, {"message", "Disk full"}}
        << "report_images" << QStringList {"Export Images: Disk full"} << false << true << false
        << false;
    // A failure without a message shows no box, so the expected list is empty.
    QTest::newRow("fails without a message")
        << "report.sdoc" << QJsonObject {{"supported", true}, {"result", "fail"}} << "report_images"
        << QStringList() << false << true << false << false;
    // What an export wrote, and a folder it did not make, stay.
    QTest::newRow("fails after writing images")
        << "report.sdoc"
        << QJsonObject {{"supported", true},
                        {"images", 2},
                        {"result", "fail"},
                        {"message", "Disk full"}}
        << "report_images" << QStringList {"Export Images: Disk full"} << false << true << false
        << true;
    // A folder that existed before the export is left in place when the export fails.
    QTest::newRow("fails into a folder that was there")
        << "report.sdoc" << QJsonObject {{"supported", true}, {"result", "fail"}} << "report_images"
        << QStringList() << false << true << true << true;
    // An empty folderName marks this row. The exports case then creates a file named
    // blocked_images in the chosen folder, so the output folder for blocked.sdoc cannot be made.
    QTest::newRow("output folder taken by a file")
        << "blocked.sdoc" << exporting << ""
        << QStringList {"Export Images: Unable to create output folder."} << false << true << false
        << false;
}

void TestMainWindowExport::exports()
{
    QFETCH(QString, name);
    QFETCH(QJsonObject, script);
    QFETCH(QString, folderName);
    QFETCH(QStringList, boxes);
    QFETCH(bool, opensFolder);
    QFETCH(bool, asksForFolder);
    QFETCH(bool, folderBefore);
    QFETCH(bool, folderAfter);
    QVERIFY(openDocument(name, script));
    // Starts from the temporary folder, so a changed value afterwards shows the folder dialog was
    // accepted.
    AppConfig::instance()->setLastSavePath(m_folder->path());
    // Exports go into the subfolder out, created first, so each output folder is out/folderName.
    const QString chosen = m_folder->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(chosen));
    if (folderName.isEmpty()) {
        QFile blocker(QDir(chosen).filePath(QStringLiteral("blocked_images")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // With an empty folderName, output is the chosen folder itself; it is then only used in the
    // URL comparison, which expects no URL.
    const QString output = QDir(chosen).filePath(folderName);
    if (folderBefore) {
        QVERIFY(QDir().mkpath(output));
    }

    UrlRecorder desktop;
    QCOMPARE(exportInto(chosen), boxes);

    // Accepting the folder dialog stores the chosen folder; when no dialog is shown, the value set
    // above stays.
    QCOMPARE(AppConfig::instance()->lastSavePath(), asksForFolder ? chosen : m_folder->path());
    if (!folderName.isEmpty())
        QCOMPARE(QFileInfo(output).isDir(), folderAfter);
    QCOMPARE(desktop.urls, opensFolder ? QList<QUrl> {QUrl::fromLocalFile(output)} : QList<QUrl>());
    // Rows whose folder existed beforehand write no images, so the file check is limited to
    // folders the export made.
    if (folderAfter && !folderBefore)
        QVERIFY(QFileInfo::exists(QDir(output).filePath(QStringLiteral("image-002.png"))));
}

void TestMainWindowExport::cancellingTheFolderDialogChangesNothing()
{
    QVERIFY(openDocument(QStringLiteral("report.sdoc"), {{"supported", true}, {"images", 1}}));
    AppConfig::instance()->setLastSavePath(m_folder->path());
    UrlRecorder desktop;
    // The empty folder makes exportInto cancel the folder dialog; no box is expected.
    QCOMPARE(exportInto(QString()), QStringList());
    // Cancelling stores nothing as the last save path.
    QCOMPARE(AppConfig::instance()->lastSavePath(), m_folder->path());
    QVERIFY(desktop.urls.isEmpty());
}

void TestMainWindowExport::cancelFromTheProgressDialog()
{
    QVERIFY(openDocument(QStringLiteral("report.sdoc"),
                         {{"supported", true}, {"result", "waitForCancel"}}));
    UrlRecorder desktop;
    // The temporary folder itself is chosen, so the export's folder would be report_images inside
    // it.
    const QStringList boxes = exportInto(m_folder->path(), false);
    QVERIFY(boxes.isEmpty());
    const auto dialogs = m_window->findChildren<DocumentProgressDialog*>();
    QCOMPARE(dialogs.size(), 1);
    // Emits the dialog's cancel signal, as its cancel control would.
    emit dialogs.first()->cancelRequested();
    QVERIFY(QTest::qWaitFor(
        [this] { return m_window->findChildren<DocumentProgressDialog*>().isEmpty(); }, timeoutMs));
    QVERIFY(desktop.urls.isEmpty());
    // The folder made for the export goes with it: nothing was written.
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("report_images"))));
    // The chosen folder itself survives; only the folder the export made is removed.
    QVERIFY(QFileInfo(m_folder->path()).isDir());
}

ZELMORA_TEST_MAIN(TestMainWindowExport)

#include "tst_mainwindowexport.moc"
