/*
 * Opens documents in a shown MainWindow through the scripted test plug-ins and checks what the
 * user would see: message boxes, tabs, the stacked page, the toolbar, recent files, the last open
 * folder, focus, and the bookmark and layout commands. Each script, written by document into the
 * temporary folder, tells a plug-in whether its loader succeeds, fails, reports warnings or waits
 * for cancel, and how it emits. init builds a one-page PDF with text, which successful loaders
 * point at. cleanup destroys the window and runs deferred deletes before removing the folder. Most
 * cases open a document, wait for the progress dialogs to go with waitForLoads, then check.
 */
#include "common/appconfig.h"
#include "main/bookmarklistdialog.h"
#include "main/browsertabwidget.h"
#include "main/documentpluginmanager.h"
#include "main/documentprogressdialog.h"
#include "main/documenttabwidget.h"
#include "main/mainwindow.h"
#include "main/recentfiles.h"
#include "tests/main/documenttabsupport.h"
#include "tests/main/pluginfixtures.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"
#include "viewer/documentview.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGlyphRun>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QToolButton>

using namespace zelmora::Test;

// Opening documents in the main window through the scripted test plug-ins: every failure
// message, success through a file and through bytes, a file already open, a widget plug-in
// winning, cancel, a second request during a load, the window going while a load runs, and the
// toolbar's state for each kind of tab.
namespace {

// Upper bound in milliseconds for the waits on tabs and progress dialogs.
constexpr int timeoutMs = 20000;

// Wraps a loader script; more supplies extra keys, and result replaces any result key in it. For
// example, loaderScript("fail", {{"message", "broken"}}) gives {"loader": {"message": "broken",
// "result": "fail"}}.
QJsonObject loaderScript(const QString& result, const QJsonObject& more = {})
{
    QJsonObject loader = more;
    loader.insert(QStringLiteral("result"), result);
    return {{QStringLiteral("loader"), loader}};
}

// These look up parts of the window by object name; findChild returns null when no child has the
// name.
BrowserTabWidget* tabsOf(const MainWindow& window)
{
    return window.findChild<BrowserTabWidget*>(QStringLiteral("tabWidget"));
}

QWidget* toolbarOf(const MainWindow& window)
{
    return window.findChild<QWidget*>(QStringLiteral("toolbarWidget"));
}

QStackedWidget* stackOf(const MainWindow& window)
{
    return window.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
}

} // namespace

// Each private slot is a Qt Test case; all of them share the temporary folder, window and PDF that
// init rebuilds before every case.
class TestMainWindowOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void opens_data();
    void opens();
    void warningsAreSaidOnceTheDocumentIsOpen_data();
    void warningsAreSaidOnceTheDocumentIsOpen();
    void fileAlreadyOpenSelectsItsTab();
    void documentViewTakesTheKeyboard();
    void widgetPluginWinsAndDisablesTheToolbar();
    void cancelFromTheProgressDialog();
    void secondRequestDuringALoadStartsNothing();
    void destroyingTheWindowCancelsRunningLoaders();
    void dropOpensEveryFile();
    void searchBoxShowsAndHidesThePanel();
    void bookmarkManagerJumpsToTheFirstTabOfTheName();
    void layoutButtonsActOnEveryDocumentTab();
    void openDialogOpensTheChosenFiles();
    void addFilesButtonHasAGlyphForEveryCharacter();

private:
    // Writes script under name in the temporary folder and returns its path, or an empty string if
    // the write fails.
    QString document(const QString& name, const QJsonObject& script) const;
    // As a QVERIFY inside a void helper, a time-out fails the case but returns only from the
    // helper, so the caller's next lines still run.
    void waitForLoads(const MainWindow& window) const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<MainWindow> m_window;
    // Path of the PDF from init, handed to loaders through their "pdf" key.
    QString m_pdf;
};

void TestMainWindowOpening::initTestCase()
{
    // Registers the shell resource bundle once, before init builds any MainWindow.
    Q_INIT_RESOURCE(shell);
}

void TestMainWindowOpening::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    PdfBuilder builder;
    const int page = builder.addPage();
    // The word gives searchBoxShowsAndHidesThePanel text to find.
    builder.addText(page, QPointF(72, 700), 12, QStringLiteral("Hello"));
    m_pdf = builder.saveIn(m_folder->path(), QStringLiteral("converted.pdf"));
    // An empty path means the PDF could not be written.
    QVERIFY(!m_pdf.isEmpty());
    m_window = std::make_unique<MainWindow>();
    // Only the test plug-ins are loaded, so the scripts decide every outcome.
    m_window->pluginManager()->loadPluginsFrom({testPluginFolder});
    m_window->show();
}

void TestMainWindowOpening::cleanup()
{
    // The window goes first and its deferred deletes run, so nothing it scheduled still uses files
    // when the folder is removed.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folder.reset();
}

QString TestMainWindowOpening::document(const QString& name, const QJsonObject& script) const
{
    const QString path = m_folder->filePath(name);
    return PluginFixtures::writeScript(path, script) ? path : QString();
}

void TestMainWindowOpening::waitForLoads(const MainWindow& window) const
{
    QVERIFY(QTest::qWaitFor(
        [&window] { return window.findChildren<DocumentProgressDialog*>().isEmpty(); }, timeoutMs));
}

void TestMainWindowOpening::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // An empty name makes refusals open gone.sdoc, a path that is never written.
    QTest::newRow("missing file") << "" << QJsonObject() << "Open Failed"
                                  << "File does not exist.";
    // No loaded plug-in takes the .xyz suffix, so the format is refused outright.
    QTest::newRow("no plug-in") << "notes.xyz" << QJsonObject() << "Unsupported Format"
                                << "No document plugin can open this file.";
    // A plug-in that matches but creates no loader gets the same text as no plug-in, but under
    // Open Failed.
    QTest::newRow("no loader") << "book.sdoc"
                               << QJsonObject {{"loader", QJsonObject {{"create", false}}}}
                               << "Open Failed"
                               << "No document plugin can open this file.";
    // The loader's own message is not shown; the window uses a fixed text instead.
    QTest::newRow("loader fails with a message")
        << "book.sdoc" << loaderScript("fail", {{"message", "broken"}}) << "Open Failed"
        << "File error. Unable to open the document.";
    QTest::newRow("loader fails from its thread")
        << "book.sdoc" << loaderScript("fail", {{"message", "broken"}, {"emitFrom", "thread"}})
        << "Open Failed"
        << "File error. Unable to open the document.";
    // A failure with an empty message shows no box at all.
    QTest::newRow("loader fails without a message")
        << "book.sdoc" << loaderScript("fail", {{"message", ""}}) << ""
        << "";
    QTest::newRow("widget plug-in with its error")
        << "note.wdoc"
        << QJsonObject {{"widget", QJsonObject {{"create", false}, {"error", "Bad note"}}}}
        << "Open Failed"
        << "Bad note";
    // Without an error from the widget, the window falls back to a fixed text that differs from
    // the loader's by the missing "the".
    QTest::newRow("widget plug-in without an error")
        << "note.wdoc" << QJsonObject {{"widget", QJsonObject {{"create", false}}}} << "Open Failed"
        << "File error. Unable to open document.";
}

void TestMainWindowOpening::refusals()
{
    QFETCH(QString, name);
    QFETCH(QJsonObject, script);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // An empty name means a path nothing was written to.
    const QString path
        = name.isEmpty() ? m_folder->filePath(QStringLiteral("gone.sdoc")) : document(name, script);
    QVERIFY(!path.isEmpty());
    // Read before opening, so the check at the end proves a refused file leaves the last open
    // folder as it was.
    const QString lastFolder = AppConfig::instance()->lastOpenPath();

    MessageBoxCloser boxes;
    m_window->openDocument(path);
    waitForLoads(*m_window);
    // Runs deferred deletes, so objects scheduled with deleteLater during the failed load are gone
    // before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The closer answers a box from its timer.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.titles(), title.isEmpty() ? QStringList() : QStringList {title},
                              zelmora::Test::tryTimeoutMs);
    QCOMPARE(boxes.texts(), text.isEmpty() ? QStringList() : QStringList {text});
    // A refusal leaves no tab and no recent-files entry, and the first toolbar button stays
    // disabled.
    QCOMPARE(tabsOf(*m_window)->count(), 0);
    QVERIFY(!RecentFiles::load().contains(QFileInfo(path).absoluteFilePath()));
    QCOMPARE(AppConfig::instance()->lastOpenPath(), lastFolder);
    QVERIFY(!toolbarOf(*m_window)->findChild<QToolButton*>()->isEnabled());
}

void TestMainWindowOpening::opens_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("emitFrom");
    // result picks a file path or bytes from the loader; emitFrom is "start" or "thread", the two
    // ways the scripts make the loader emit.
    QTest::newRow("file") << "file"
                          << "start";
    QTest::newRow("file from a thread") << "file"
                                        << "thread";
    QTest::newRow("bytes") << "data"
                           << "start";
}

void TestMainWindowOpening::opens()
{
    QFETCH(QString, result);
    QFETCH(QString, emitFrom);
    const QString path
        = document(QStringLiteral("report.sdoc"),
                   loaderScript(result,
                                {{"pdf", m_pdf},
                                 {"emitFrom", emitFrom},
                                 {"progress", QJsonArray {"Reading", "Converting"}}}));
    MessageBoxCloser boxes;
    m_window->openDocument(path);
    // The tab can appear while the progress dialog is still there, so the case waits for both.
    QVERIFY(QTest::qWaitFor([this] { return tabsOf(*m_window)->count() == 1; }, timeoutMs));
    waitForLoads(*m_window);

    QCOMPARE(boxes.titles(), QStringList());
    BrowserTabWidget* const tabs = tabsOf(*m_window);
    QCOMPARE(tabs->tabText(0), QStringLiteral("report.sdoc"));
    // A document tab has no tooltip, unlike the widget plug-in's tab in
    // widgetPluginWinsAndDisablesTheToolbar.
    QCOMPARE(tabs->tabToolTip(0), QString());
    QCOMPARE(tabs->openFiles(), QStringList {path});
    QCOMPARE(tabs->widget(0)->property("sourceFilePath").toString(), path);
    auto* const tab = qobject_cast<DocumentTabWidget*>(tabs->widget(0));
    QVERIFY(tab);
    QCOMPARE(tab->sourcePath(), path);
    // tabPage is the stack's current page once a tab is open; emptyPage is the one with no tabs.
    QCOMPARE(stackOf(*m_window)->currentWidget()->objectName(), QStringLiteral("tabPage"));
    // A successful open puts the path first in recent files and records its folder as the last
    // open path.
    QCOMPARE(RecentFiles::load().value(0), path);
    QCOMPARE(AppConfig::instance()->lastOpenPath(), m_folder->path());
    QVERIFY(toolbarOf(*m_window)->findChild<QToolButton*>()->isEnabled());
    QVERIFY(m_window->bookmarkCommandsEnabled());
}

void TestMainWindowOpening::warningsAreSaidOnceTheDocumentIsOpen_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("emitFrom");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // Every warning box starts with this line and a blank line, then the warnings one per line.
    const QString open
        = QStringLiteral("\"book.sdoc\" is open, but not all of it could be read:\n\n");
    QTest::newRow("two, before a file")
        << "file"
        << "start" << 2 << "Document Damaged" << open + "Page 1 is damaged.\nPage 2 is damaged.";
    QTest::newRow("one, before bytes from a thread")
        << "data"
        << "thread" << 1 << "Document Damaged" << open + "Page 1 is damaged.";
    // With 25 warnings, only the first 20 are listed, then a count of the rest: 25 - 20 = 5 gives
    // "... and 5 more.".
    QStringList listed;
    for (int page = 1; page <= 20; ++page)
        listed.append(QStringLiteral("Page %1 is damaged.").arg(page));
    QTest::newRow("a flood, summed up")
        << "file"
        << "start" << 25 << "Document Damaged" << open + listed.join('\n') + "\n... and 5 more.";
    // Warnings that come before a failure are dropped; only the failure box shows.
    QTest::newRow("before a failure, only the failure")
        << "fail"
        << "start" << 2 << "Open Failed"
        << "File error. Unable to open the document.";
}

void TestMainWindowOpening::warningsAreSaidOnceTheDocumentIsOpen()
{
    QFETCH(QString, result);
    QFETCH(QString, emitFrom);
    QFETCH(int, warnings);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QJsonArray lines;
    for (int page = 1; page <= warnings; ++page)
        lines.append(QStringLiteral("Page %1 is damaged.").arg(page));
    const QString path = document(
        QStringLiteral("book.sdoc"),
        loaderScript(result, {{"pdf", m_pdf}, {"emitFrom", emitFrom}, {"warnings", lines}}));
    // A failed load leaves no tab; the other rows leave one.
    const int tabsWhenOpened = result == QLatin1String("fail") ? 0 : 1;

    QList<int> tabsWhileBoxOpen;
    // Each callback run appends the tab count at that moment; expecting {1} for the success rows
    // shows the single box came after the tab was added.
    MessageBoxCloser boxes(
        [this, &tabsWhileBoxOpen] { tabsWhileBoxOpen.append(tabsOf(*m_window)->count()); });
    m_window->openDocument(path);
    waitForLoads(*m_window);

    QTRY_COMPARE_WITH_TIMEOUT(boxes.titles(), QStringList {title}, zelmora::Test::tryTimeoutMs);
    QCOMPARE(boxes.texts(), QStringList {text});
    QCOMPARE(tabsWhileBoxOpen, QList<int> {tabsWhenOpened});
    QCOMPARE(tabsOf(*m_window)->count(), tabsWhenOpened);
    // Said once: nothing more comes once the events have run.
    QCoreApplication::processEvents();
    QCOMPARE(boxes.titles().size(), 1);
}

void TestMainWindowOpening::fileAlreadyOpenSelectsItsTab()
{
    const QString first
        = document(QStringLiteral("first.sdoc"), loaderScript("file", {{"pdf", m_pdf}}));
    const QString second
        = document(QStringLiteral("second.sdoc"), loaderScript("file", {{"pdf", m_pdf}}));
    m_window->openDocument(first);
    // Both are requested before either finishes loading; the later one becomes the current tab.
    m_window->openDocument(second);
    BrowserTabWidget* const tabs = tabsOf(*m_window);
    QVERIFY(QTest::qWaitFor([tabs] { return tabs->count() == 2; }, timeoutMs));
    QCOMPARE(tabs->currentIndex(), 1);

    // The "./" form names the same file by another path. The window matches it to the open tab and
    // selects that tab instead of opening a second one, which is why the count is compared without
    // waiting.
    m_window->openDocument(QDir(m_folder->path()).filePath(QStringLiteral("./first.sdoc")));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 0);
    // Selecting the open file again moves it to the front of recent files.
    QCOMPARE(RecentFiles::load().value(0), first);
}

void TestMainWindowOpening::documentViewTakesTheKeyboard()
{
    // The focus checks need the window to be the active one.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    BrowserTabWidget* const tabs = tabsOf(*m_window);
    auto* const searchBox = m_window->findChild<QLineEdit*>(QStringLiteral("searchBox"));
    QVERIFY(searchBox);
    // Returns the document view of the tab at index.
    const auto viewOf = [tabs](int index) -> QWidget* {
        return qobject_cast<DocumentTabWidget*>(tabs->widget(index))->documentView();
    };

    // The search box takes no focus before a document is open: it is disabled then.
    for (const QString& name : {QStringLiteral("first.sdoc"), QStringLiteral("second.sdoc")}) {
        // Tab count before this open; the new tab is expected at this index.
        const int count = tabs->count();
        if (count > 0) {
            // From the second document on, focus is put in the search box first, so the move to
            // the new view is proven.
            searchBox->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(searchBox->hasFocus(), zelmora::Test::tryTimeoutMs);
        }
        m_window->openDocument(document(name, loaderScript("file", {{"pdf", m_pdf}})));
        QVERIFY(QTest::qWaitFor([tabs, count] { return tabs->count() == count + 1; }, timeoutMs));
        // The new tab's view, at index count, must take focus.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), viewOf(count),
                                  zelmora::Test::tryTimeoutMs);
    }

    searchBox->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(searchBox->hasFocus(), zelmora::Test::tryTimeoutMs);
    // Switching back to the first tab moves focus from the search box to that tab's view.
    tabs->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), viewOf(0), zelmora::Test::tryTimeoutMs);
}

void TestMainWindowOpening::widgetPluginWinsAndDisablesTheToolbar()
{
    // The script has only a widget part with bookmarks; the checks below show the tab is not a
    // DocumentTabWidget, so the widget plug-in was used.
    const QString both
        = document(QStringLiteral("mixed.both"), {{"widget", QJsonObject {{"bookmarks", true}}}});
    // Records every change of the bookmark commands' state.
    QSignalSpy bookmarkState(m_window.get(), &MainWindow::bookmarkCommandsEnabledChanged);
    m_window->openDocument(both);

    BrowserTabWidget* const tabs = tabsOf(*m_window);
    // Compared at once: the widget tab exists when openDocument returns, with no progress dialog
    // to wait for.
    QCOMPARE(tabs->count(), 1);
    QVERIFY(!qobject_cast<DocumentTabWidget*>(tabs->widget(0)));
    QCOMPARE(tabs->tabText(0), QStringLiteral("mixed.both"));
    // Unlike a document tab, the widget tab has its name as tooltip.
    QCOMPARE(tabs->tabToolTip(0), QStringLiteral("mixed.both"));
    QCOMPARE(tabs->widget(0)->property("sourceFilePath").toString(), both);
    // The toolbar is off for a widget tab, while the bookmark commands follow the widget's
    // bookmarks setting and are on.
    QVERIFY(!toolbarOf(*m_window)->findChild<QToolButton*>()->isEnabled());
    QVERIFY(!bookmarkState.isEmpty());
    QCOMPARE(bookmarkState.last().at(0).toBool(), true);
    QVERIFY(m_window->bookmarkCommandsEnabled());

    // Closing the only tab shows the empty page and turns the bookmark commands off again.
    tabs->onTabCloseRequested(0);
    QCOMPARE(stackOf(*m_window)->currentWidget()->objectName(), QStringLiteral("emptyPage"));
    QCOMPARE(bookmarkState.last().at(0).toBool(), false);
}

void TestMainWindowOpening::cancelFromTheProgressDialog()
{
    // waitForCancel keeps the loader running until it is cancelled.
    const QString path = document(QStringLiteral("slow.sdoc"), loaderScript("waitForCancel"));
    MessageBoxCloser boxes;
    m_window->openDocument(path);
    // The progress dialog exists as soon as openDocument returns, so it is looked up without
    // waiting.
    const auto dialogs = m_window->findChildren<DocumentProgressDialog*>();
    QCOMPARE(dialogs.size(), 1);
    // Emits the dialog's cancel signal, as its cancel control would.
    emit dialogs.first()->cancelRequested();
    waitForLoads(*m_window);
    // A cancelled load shows no box and leaves no tab.
    QCOMPARE(boxes.titles(), QStringList());
    QCOMPARE(tabsOf(*m_window)->count(), 0);
}

void TestMainWindowOpening::secondRequestDuringALoadStartsNothing()
{
    const QString path = document(QStringLiteral("slow.sdoc"), loaderScript("waitForCancel"));
    m_window->openDocument(path);
    const auto dialogs = m_window->findChildren<DocumentProgressDialog*>();
    QCOMPARE(dialogs.size(), 1);
    // Escape hides the card while the load goes on; the second request shows it again.
    QTest::keyClick(dialogs.first(), Qt::Key_Escape);
    QVERIFY(!dialogs.first()->isVisible());
    // The second request for the same path reuses the existing dialog; the list of dialogs is
    // unchanged.
    m_window->openDocument(path);
    QCOMPARE(m_window->findChildren<DocumentProgressDialog*>(), dialogs);
    QVERIFY(dialogs.first()->isVisible());
    emit dialogs.first()->cancelRequested();
    waitForLoads(*m_window);
    // Cancelling still ends the one load without a tab.
    QCOMPARE(tabsOf(*m_window)->count(), 0);
}

void TestMainWindowOpening::destroyingTheWindowCancelsRunningLoaders()
{
    const QString path = document(
        QStringLiteral("slow.sdoc"),
        loaderScript("waitForCancel", {{"cancelMessage", "stopped"}, {"emitFrom", "thread"}}));
    m_window->openDocument(path);
    // One loader is running while the load waits for cancel.
    QCOMPARE(m_window->runningLoaders().size(), 1);
    // The QPointer becomes null when the loader is deleted, which the wait below polls for.
    const QPointer<QObject> loader = m_window->runningLoaders().first();

    // Made before the window is destroyed, so a box shown from the cancel message would be
    // recorded; none is expected.
    MessageBoxCloser boxes;
    m_window.reset();
    // Cancelled, the loader ends with its final signal, which deletes it; no window answers.
    QVERIFY(QTest::qWaitFor(
        [&loader] {
            // Deferred deletes are sent on each poll, so a loader deleted with deleteLater is gone
            // when the pointer is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return loader.isNull();
        },
        timeoutMs));
    QCOMPARE(boxes.titles(), QStringList());
}

void TestMainWindowOpening::dropOpensEveryFile()
{
    // An empty script is enough, since no plug-in takes .xyz.
    const QString unsupported = document(QStringLiteral("notes.xyz"), {});
    const QString supported
        = document(QStringLiteral("report.sdoc"), loaderScript("file", {{"pdf", m_pdf}}));
    QWidget* const emptyPage = m_window->findChild<QWidget*>(QStringLiteral("emptyPage"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(unsupported), QUrl::fromLocalFile(supported)});

    // Copy and move are both offered; the empty page accepts the drag and picks copy.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(emptyPage, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent noUrls(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Starting unaccepted means the check below sees whether the page accepted it; text without
    // URLs is refused.
    noUrls.setAccepted(false);
    QCoreApplication::sendEvent(emptyPage, &noUrls);
    QVERIFY(!noUrls.isAccepted());

    MessageBoxCloser boxes;
    // The drop opens each file in turn: the unsupported one gives one Unsupported Format box, and
    // the other a tab.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(emptyPage, &drop);
    QVERIFY(QTest::qWaitFor([this] { return tabsOf(*m_window)->count() == 1; }, timeoutMs));
    QCOMPARE(boxes.titles(), QStringList {QStringLiteral("Unsupported Format")});
    QCOMPARE(tabsOf(*m_window)->openFiles(), QStringList {supported});
}

void TestMainWindowOpening::searchBoxShowsAndHidesThePanel()
{
    const QString path
        = document(QStringLiteral("report.sdoc"), loaderScript("file", {{"pdf", m_pdf}}));
    m_window->openDocument(path);
    QVERIFY(QTest::qWaitFor([this] { return tabsOf(*m_window)->count() == 1; }, timeoutMs));
    auto* const tab = qobject_cast<DocumentTabWidget*>(tabsOf(*m_window)->widget(0));
    auto* const searchBox = m_window->findChild<QLineEdit*>(QStringLiteral("searchBox"));
    auto* const view = m_window->findChild<QToolButton*>(QStringLiteral("btnView"));

    // Finished editing with text opens the left panel and checks the view button.
    searchBox->setText(QStringLiteral("Hello"));
    emit searchBox->editingFinished();
    QVERIFY(view->isChecked());
    QVERIFY(tab->leftPanelMode() != 0);

    // Text of only spaces counts as empty, so it closes the panel and sets the mode back to 0.
    searchBox->setText(QStringLiteral("   "));
    emit searchBox->editingFinished();
    QVERIFY(!view->isChecked());
    QCOMPARE(tab->leftPanelMode(), 0);
}

void TestMainWindowOpening::bookmarkManagerJumpsToTheFirstTabOfTheName()
{
    PdfBuilder builder;
    // Three pages, so the jump to page 3 stays inside the document.
    for (int page = 0; page < 3; ++page)
        builder.addPage();
    const QString pages = builder.saveIn(m_folder->path(), QStringLiteral("pages.pdf"));
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("a")));
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("b")));
    const QJsonObject script = loaderScript("file", {{"pdf", pages}});
    // Two documents share the file name report.sdoc in folders a and b; a third tab, other.sdoc,
    // is current when the dialog opens.
    const QString first = document(QStringLiteral("a/report.sdoc"), script);
    const QString second = document(QStringLiteral("b/report.sdoc"), script);
    const QString other = document(QStringLiteral("other.sdoc"), script);
    BrowserTabWidget* const tabs = tabsOf(*m_window);
    for (const QString& path : {first, second, other}) {
        m_window->openDocument(path);
        QVERIFY(
            QTest::qWaitFor([tabs, path] { return tabs->openFiles().contains(path); }, timeoutMs));
    }
    QCOMPARE(tabs->currentIndex(), 2);

    int dialogs = 0;
    const ModalAnswerer answerer([&dialogs](QWidget* modal) {
        auto* const dialog = qobject_cast<BookmarkListDialog*>(modal);
        if (!dialog)
            return false;
        ++dialogs;
        // The dialog asks for page 3 of report.sdoc by file name alone; the window picks the first
        // tab of that name, which is index 0 from folder a.
        emit dialog->jumpToPage(QStringLiteral("report.sdoc"), 3);
        dialog->accept();
        return true;
    });
    // invokeMethod by name needs the method to be a slot or invokable, and returns false
    // otherwise; the modal is answered while it is open.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showBookmarkManagerDialog"));
    // Exactly one bookmark dialog was shown.
    QCOMPARE(dialogs, 1);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(qobject_cast<DocumentTabWidget*>(tabs->widget(0))->documentView()->currentPage(), 3);
}

void TestMainWindowOpening::layoutButtonsActOnEveryDocumentTab()
{
    const QJsonObject script = loaderScript("file", {{"pdf", m_pdf}});
    const QString first = document(QStringLiteral("first.sdoc"), script);
    const QString second = document(QStringLiteral("second.sdoc"), script);
    BrowserTabWidget* const tabs = tabsOf(*m_window);
    m_window->openDocument(first);
    m_window->openDocument(second);
    QVERIFY(QTest::qWaitFor([tabs] { return tabs->count() == 2; }, timeoutMs));
    const auto viewOf = [tabs](int index) {
        return qobject_cast<DocumentTabWidget*>(tabs->widget(index))->documentView();
    };

    auto* const twoPages = m_window->findChild<QToolButton*>(QStringLiteral("btnDoublePage"));
    // One click turns two-page layout on in both tabs, and a second click turns it back to single
    // page.
    twoPages->click();
    QVERIFY(twoPages->isChecked());
    for (int index = 0; index < 2; ++index)
        QCOMPARE(viewOf(index)->layoutMode(), zelmora::TwoPagesMode);
    twoPages->click();
    for (int index = 0; index < 2; ++index)
        QCOMPARE(viewOf(index)->layoutMode(), zelmora::SinglePageMode);

    auto* const pageByPage = m_window->findChild<QToolButton*>(QStringLiteral("btnSinglePage"));
    // btnSinglePage turns continuous scrolling off in every tab, and a second click turns it on
    // again.
    pageByPage->click();
    for (int index = 0; index < 2; ++index)
        QVERIFY(!viewOf(index)->continuousMode());
    pageByPage->click();
    for (int index = 0; index < 2; ++index)
        QVERIFY(viewOf(index)->continuousMode());
}

void TestMainWindowOpening::openDialogOpensTheChosenFiles()
{
    const QString path
        = document(QStringLiteral("report.sdoc"), loaderScript("file", {{"pdf", m_pdf}}));
    // The caption and first name filter are read in the answerer, so they can be checked after the
    // dialog closes.
    QString caption;
    QString filter;
    const ModalAnswerer answerer([&](QWidget* modal) {
        auto* const dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        caption = dialog->windowTitle();
        filter = dialog->nameFilters().value(0);
        dialog->setDirectory(m_folder->path());
        // Typing the name and accepting picks report.sdoc from the folder set just before;
        // QFileDialog's accept is protected, so it is called through QDialog.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("report.sdoc"));
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    m_window->findChild<QPushButton*>(QStringLiteral("btnOpenFile"))->click();
    QVERIFY(QTest::qWaitFor([this] { return tabsOf(*m_window)->count() == 1; }, timeoutMs));
    QCOMPARE(caption, QStringLiteral("Open Document"));
    // The first filter lists the supported suffixes, .sdoc among them; the filter is printed if
    // the check fails.
    QVERIFY2(filter.startsWith(QStringLiteral("Supported Documents ("))
                 && filter.contains("*.sdoc"),
             qPrintable(filter));
    QCOMPARE(tabsOf(*m_window)->openFiles(), QStringList {path});
}

// The full-width plus of the empty page's button is in no font the system ships by default; a
// character without a glyph would show as a box.
void TestMainWindowOpening::addFilesButtonHasAGlyphForEveryCharacter()
{
    const auto* const button = m_window->findChild<QPushButton*>(QStringLiteral("btnOpenFile"));
    QVERIFY(button);
    QVERIFY(button->text().startsWith(QChar(0xFF0B)));
    // Laying the text out in the button's font applies font fallback. A glyph index of 0, the
    // missing-glyph index, in any run marks a character no font could draw, and that run's font
    // family is listed.
    QTextLayout layout(button->text(), button->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList missing;
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        glyphs += int(run.glyphIndexes().size());
        if (run.glyphIndexes().contains(0))
            missing.append(run.rawFont().familyName());
    }
    // At least one glyph shows the layout produced any runs at all.
    QVERIFY(glyphs > 0);
    QCOMPARE(missing, QStringList());
}

ZELMORA_TEST_MAIN(TestMainWindowOpening)

#include "tst_mainwindowopening.moc"
