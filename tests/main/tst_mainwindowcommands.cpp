/*
 * Builds a real MainWindow with the test plug-in folder loaded, opens two tabs over the same
 * four-page PDF through scripted .sdoc files, and sets both views to page 2 at scale 2 before
 * every test function. Each test then clicks a toolbar widget, switches the current tab or sends
 * keys through the window's native handle, and reads the result back from the views and tabs.
 * viewState gives a comparable line for a view; tabHolding and dialogKind say where a dialog
 * opened and what it was. cleanup destroys the window and runs its deferred deletions before the
 * folder goes.
 */
#include "main/bookmarkdialog.h"
#include "main/browsertabwidget.h"
#include "main/documentpluginmanager.h"
#include "main/documentprogressdialog.h"
#include "main/documenttabwidget.h"
#include "main/mainwindow.h"
#include "tests/main/documenttabsupport.h"
#include "tests/main/pluginfixtures.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/pageitems.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QFileDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QPrintDialog>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

using namespace zelmora;
using namespace zelmora::Test;

// The toolbar's commands, connected to their buttons by name: each reaches the view of the
// current tab and leaves the other tab alone; and the View button, which follows the panel of
// whichever tab becomes current.
namespace {

// Bound on each wait for a tab to open and for its progress dialog to close.
constexpr int timeoutMs = 20000;
// Pages in the built PDF; viewState prints one rotation per page item, so four numbers.
constexpr int pageCount = 4;

// What the commands change in a view, as one line that a failure prints whole: the current
// page, the scale mode and factor, and each page item's rotation.
QString viewState(const DocumentView& view)
{
    // Rotations print as their integer values, one per page item in the order pageItems gives
    // them; the rows expect 1 after a clockwise turn and 3 after a counter-clockwise one.
    QStringList rotations;
    for (const PageItem* item : pageItems(view)) {
        rotations.append(QString::number(int(item->renderParameters().rotation())));
    }
    // Four significant digits, so 2 divided by 1.1 prints as 1.818 and the comparison does not
    // hang on the last bits of a double.
    return QStringLiteral("page %1, mode %2, scale %3, rotations %4")
        .arg(view.currentPage())
        .arg(int(view.scaleMode()))
        .arg(view.scaleFactor(), 0, 'g', 4)
        .arg(rotations.join(QLatin1Char(' ')));
}

// The state the views start each command from: page 2 at zoom 2, upright.
QString startState()
{
    // Must match what viewState prints after init sets ScaleFactorMode, scale 2 and page 2; mode 0
    // is that scale mode as an integer.
    return QStringLiteral("page 2, mode 0, scale 2, rotations 0 0 0 0");
}

// The tab that holds the widget, null when none does.
DocumentTabWidget* tabHolding(QWidget* widget)
{
    // Walks up the parents starting from the widget itself, so a dialog parented anywhere inside a
    // tab is attributed to that tab; one parented only to the window gives null.
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* const tab = qobject_cast<DocumentTabWidget*>(widget)) {
            return tab;
        }
    }
    return nullptr;
}

// Which of the toolbar's dialogs the widget is.
QString dialogKind(QWidget* widget)
{
    // Checked in this order; a widget of no known kind gives its class name, so a failing
    // comparison names what did open.
    if (dynamic_cast<BookmarkDialog*>(widget) != nullptr) {
        return QStringLiteral("bookmark");
    }
    if (qobject_cast<QPrintDialog*>(widget) != nullptr) {
        return QStringLiteral("print");
    }
    if (qobject_cast<QFileDialog*>(widget) != nullptr) {
        return QStringLiteral("file");
    }
    return QString::fromLatin1(widget->metaObject()->className());
}

} // namespace

class TestMainWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewCommandsReachTheCurrentView_data();
    void viewCommandsReachTheCurrentView();
    void dialogCommandsOpenOverTheCurrentTab_data();
    void dialogCommandsOpenOverTheCurrentTab();
    void viewButtonFollowsThePanelOfTheCurrentTab_data();
    void viewButtonFollowsThePanelOfTheCurrentTab();
    void layoutButtonsShowTheModesOfTheCurrentTab_data();
    void layoutButtonsShowTheModesOfTheCurrentTab();
    void keysActOnTheDocumentAfterAToolbarClick_data();
    void keysActOnTheDocumentAfterAToolbarClick();

private:
    // Finds the button by object name anywhere under the window, null when none has that name;
    // only viewCommandsReachTheCurrentView checks for null.
    QToolButton* button(const QString& name) const;
    // Null when the widget at that index is not a document tab.
    DocumentTabWidget* tab(int index) const;
    // Opens one more tab over the same pages; it becomes the current one.
    void openAnotherTab(const QString& name);

    // Holds the PDF and the scripts; rebuilt by init and dropped by cleanup after the window.
    std::unique_ptr<QTemporaryDir> m_folder;
    QJsonObject m_script;
    std::unique_ptr<MainWindow> m_window;
    // Owned by the window, so valid only while m_window lives.
    BrowserTabWidget* m_tabs = nullptr;
};

void TestMainWindowCommands::initTestCase()
{
    // Registers the resources built under the name shell once, before any window is made.
    Q_INIT_RESOURCE(shell);
}

// Two tabs over the same four pages through the scripted plug-in; the second is current.
void TestMainWindowCommands::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Four pages, each with the text Hello, which the search-results row of the panel test
    // searches for.
    PdfBuilder builder;
    for (int page = 1; page <= pageCount; ++page) {
        builder.addText(builder.addPage(), QPointF(72, 700), 12, QStringLiteral("Hello"));
    }
    const QString pdf = builder.saveIn(m_folder->path(), QStringLiteral("pages.pdf"));
    QVERIFY(!pdf.isEmpty());
    // The object every .sdoc file holds; its loader entry points at the built PDF, so both tabs
    // show the same pages.
    const QJsonObject script {
        {QStringLiteral("loader"), QJsonObject {{"result", "file"}, {"pdf", pdf}}}};

    m_script = script;

    m_window = std::make_unique<MainWindow>();
    m_window->pluginManager()->loadPluginsFrom({testPluginFolder});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_tabs = m_window->findChild<BrowserTabWidget*>(QStringLiteral("tabWidget"));
    for (const QString& name : {QStringLiteral("first.sdoc"), QStringLiteral("second.sdoc")}) {
        openAnotherTab(name);
    }
    QCOMPARE(m_tabs->currentIndex(), 1);
    // Both views start from the same known state, so a command that reaches the wrong tab shows up
    // as a change in the other one.
    for (int index = 0; index < 2; ++index) {
        DocumentView* const view = tab(index)->documentView();
        QCOMPARE(view->numberOfPages(), pageCount);
        view->setScaleMode(ScaleFactorMode);
        view->setScaleFactor(2.0);
        view->jumpToPage(2);
        QCOMPARE(viewState(*view), startState());
    }
}

void TestMainWindowCommands::cleanup()
{
    m_window.reset();
    // Runs the deletions the window's teardown queued, so those objects are gone before the folder
    // and its files are removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folder.reset();
}

void TestMainWindowCommands::openAnotherTab(const QString& name)
{
    const QString path = m_folder->filePath(name);
    QVERIFY(PluginFixtures::writeScript(path, m_script));
    m_window->openDocument(path);
    // The file must be listed as open and its progress dialog gone before the tab is used; a
    // QVERIFY failing here returns from this helper only, and the caller goes on with the failure
    // already recorded.
    QVERIFY(
        QTest::qWaitFor([this, path] { return m_tabs->openFiles().contains(path); }, timeoutMs));
    QVERIFY(QTest::qWaitFor(
        [this] { return m_window->findChildren<DocumentProgressDialog*>().isEmpty(); }, timeoutMs));
    // Each newly opened document becomes the last and current tab; init relies on this to leave
    // tab 1 current.
    QCOMPARE(m_tabs->currentIndex(), m_tabs->count() - 1);
}

QToolButton* TestMainWindowCommands::button(const QString& name) const
{
    return m_window->findChild<QToolButton*>(name);
}

DocumentTabWidget* TestMainWindowCommands::tab(int index) const
{
    return qobject_cast<DocumentTabWidget*>(m_tabs->widget(index));
}

void TestMainWindowCommands::viewCommandsReachTheCurrentView_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("state");

    // From scale 2, 2 divided by 1.1 prints as 1.818 and 2 times 1.1 as 2.2; fit changes only the
    // mode, to 1, and leaves the factor at 2.
    QTest::newRow("zoom out") << "btnZoomOut"
                              << "page 2, mode 0, scale 1.818, rotations 0 0 0 0";
    QTest::newRow("zoom in") << "btnZoomIn"
                             << "page 2, mode 0, scale 2.2, rotations 0 0 0 0";
    QTest::newRow("actual size") << "btnZoomToOne"
                                 << "page 2, mode 0, scale 1, rotations 0 0 0 0";
    QTest::newRow("fit") << "btnZoomToFit"
                         << "page 2, mode 1, scale 2, rotations 0 0 0 0";
    QTest::newRow("first page") << "btnFirstPage"
                                << "page 1, mode 0, scale 2, rotations 0 0 0 0";
    // From page 2, previous page and first page both lead to page 1.
    QTest::newRow("previous page") << "btnPreviousPage"
                                   << "page 1, mode 0, scale 2, rotations 0 0 0 0";
    QTest::newRow("next page") << "btnNextPage"
                               << "page 3, mode 0, scale 2, rotations 0 0 0 0";
    QTest::newRow("last page") << "btnLastPage"
                               << "page 4, mode 0, scale 2, rotations 0 0 0 0";
    QTest::newRow("all pages counter-clockwise") << "btnAllPageLeftRotate"
                                                 << "page 2, mode 0, scale 2, rotations 3 3 3 3";
    QTest::newRow("all pages clockwise") << "btnAllPageRightRotate"
                                         << "page 2, mode 0, scale 2, rotations 1 1 1 1";
    // Only the current page, the second item, turns; the other three stay at 0.
    QTest::newRow("current page counter-clockwise") << "btnSinglePageLeftRotate"
                                                    << "page 2, mode 0, scale 2, rotations 0 3 0 0";
    QTest::newRow("current page clockwise") << "btnSinglePageRightRotate"
                                            << "page 2, mode 0, scale 2, rotations 0 1 0 0";
}

void TestMainWindowCommands::viewCommandsReachTheCurrentView()
{
    QFETCH(QString, button);
    QFETCH(QString, state);

    // Tab 1 goes first, while tab 0 still shows the start state; then tab 0, when tab 1 already
    // carries the row's state from the first pass, which is why the other tab's expectation
    // depends on the pass.
    for (const int current : {1, 0}) {
        m_tabs->setCurrentIndex(current);
        QToolButton* const command = this->button(button);
        QVERIFY(command);
        QVERIFY(command->isEnabled());
        command->click();
        QCOMPARE(viewState(*tab(current)->documentView()), state);
        QCOMPARE(viewState(*tab(1 - current)->documentView()), current == 1 ? startState() : state);
    }
}

void TestMainWindowCommands::dialogCommandsOpenOverTheCurrentTab_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");

    QTest::newRow("add bookmark") << "btnBookmarks"
                                  << "bookmark";
    QTest::newRow("print") << "btnPrint"
                           << "print";
    QTest::newRow("save as PDF") << "btnSave"
                                 << "file";
}

// Each command opens its dialog over the tab that was current, and only there; the dialogs are
// refused, so that nothing is added, printed or written.
void TestMainWindowCommands::dialogCommandsOpenOverTheCurrentTab()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);

    for (const int current : {1, 0}) {
        m_tabs->setCurrentIndex(current);
        QList<DocumentTabWidget*> owners;
        QStringList kinds;
        // Records the holding tab and kind of each dialog the answerer is handed, then closes it.
        const ModalAnswerer answerer([&](QWidget* modal) {
            owners.append(tabHolding(modal));
            kinds.append(dialogKind(modal));
            modal->close();
            return true;
        });
        this->button(button)->click();
        // A bookmark dialog the answerer was not handed is found among the window's children and
        // recorded and closed the same way.
        for (BookmarkDialog* const bookmark : m_window->findChildren<BookmarkDialog*>()) {
            owners.append(tabHolding(bookmark));
            kinds.append(dialogKind(bookmark));
            bookmark->close();
        }
        // Runs any deferred deletions before the check below looks for bookmark dialogs still
        // left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Exactly one dialog per click, of the row's kind, and held by the tab that was current.
        QCOMPARE(kinds, QStringList {dialog});
        QCOMPARE(owners, QList<DocumentTabWidget*> {tab(current)});
        QVERIFY(m_window->findChildren<BookmarkDialog*>().isEmpty());
    }
}

void TestMainWindowCommands::viewButtonFollowsThePanelOfTheCurrentTab_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("checked");

    // checked is whether the other tab's panel shows at all; the search row shows it through
    // startSearch rather than the thumbnails.
    QTest::newRow("hidden") << "hidden" << false;
    QTest::newRow("thumbnails") << "thumbnails" << true;
    QTest::newRow("search results") << "search results" << true;
}

void TestMainWindowCommands::viewButtonFollowsThePanelOfTheCurrentTab()
{
    QFETCH(QString, panel);
    QFETCH(bool, checked);

    QToolButton* const view = button(QStringLiteral("btnView"));
    // The current tab's panel shows, the other's is set as the row says.
    tab(1)->showThumbnails();
    view->setChecked(true);
    DocumentTabWidget* const other = tab(0);
    if (panel == QStringLiteral("hidden")) {
        other->hideLeftPanel();
    } else if (panel == QStringLiteral("thumbnails")) {
        other->showThumbnails();
    } else {
        other->startSearch(QStringLiteral("Hello"));
    }
    const int otherMode = other->leftPanelMode();
    QCOMPARE(otherMode != 0, checked);

    // Becoming current, tab 0 sets the button to its own panel state.
    m_tabs->setCurrentIndex(0);
    QCOMPARE(view->isChecked(), checked);
    // The button then acts on that tab's panel alone.
    view->click();
    QCOMPARE(view->isChecked(), !checked);
    QCOMPARE(other->leftPanelMode() != 0, !checked);
    // Tab 1's panel is untouched by that click and still in mode 1, the value it has after
    // showThumbnails.
    QCOMPARE(tab(1)->leftPanelMode(), 1);

    m_tabs->setCurrentIndex(1);
    QVERIFY(view->isChecked());
    // Hidden directly on the tab, not through the button; the button is read only after tab 1 has
    // become current again.
    tab(1)->hideLeftPanel();
    m_tabs->setCurrentIndex(0);
    m_tabs->setCurrentIndex(1);
    QVERIFY(!view->isChecked());
}

void TestMainWindowCommands::layoutButtonsShowTheModesOfTheCurrentTab_data()
{
    QTest::addColumn<QString>("button");

    QTest::newRow("two pages per row") << "btnDoublePage";
    QTest::newRow("page by page") << "btnSinglePage";
}

// A click sets the mode on every tab, a tab opened later opens with its own modes, and the button
// always shows the mode of the tab in front.
void TestMainWindowCommands::layoutButtonsShowTheModesOfTheCurrentTab()
{
    QFETCH(QString, button);

    QToolButton* const layout = this->button(button);
    // Which tab property each button stands for: two pages per row is side by side, page by page
    // is continuous mode off.
    const auto modeOn = [&button](const DocumentTabWidget* tab) {
        return button == QStringLiteral("btnDoublePage") ? tab->showsPagesSideBySide()
                                                         : !tab->continuousMode();
    };
    const auto modesOfTabs = [&] {
        QList<bool> modes;
        for (int index = 0; index < m_tabs->count(); ++index) {
            modes.append(modeOn(tab(index)));
        }
        return modes;
    };
    QVERIFY(!layout->isChecked());
    QCOMPARE(modesOfTabs(), (QList<bool> {false, false}));

    layout->click();
    QVERIFY(layout->isChecked());
    QCOMPARE(modesOfTabs(), (QList<bool> {true, true}));

    // The new tab opens with the mode off and becomes current, so the button unchecks although the
    // first two tabs still hold the mode.
    openAnotherTab(QStringLiteral("third.sdoc"));
    QCOMPARE(modesOfTabs(), (QList<bool> {true, true, false}));
    QVERIFY(!layout->isChecked());
    m_tabs->setCurrentIndex(0);
    QVERIFY(layout->isChecked());
    m_tabs->setCurrentIndex(2);
    QVERIFY(!layout->isChecked());

    // Clicked while the third tab is current, it sets the mode on every tab; the next click clears
    // it on every tab.
    layout->click();
    QVERIFY(layout->isChecked());
    QCOMPARE(modesOfTabs(), (QList<bool> {true, true, true}));
    layout->click();
    QVERIFY(!layout->isChecked());
    QCOMPARE(modesOfTabs(), (QList<bool> {false, false, false}));
}

void TestMainWindowCommands::keysActOnTheDocumentAfterAToolbarClick_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("fromSearchBox");

    // The search-box row puts focus in the line edit first, so the toolbar click must move focus
    // out of it.
    QTest::newRow("zoom in") << "btnZoomIn" << false;
    QTest::newRow("zoom in, typed into the search box before") << "btnZoomIn" << true;
    QTest::newRow("thumbnails") << "btnView" << false;
    QTest::newRow("two pages per row") << "btnDoublePage" << false;
    QTest::newRow("page by page") << "btnSinglePage" << false;
    QTest::newRow("next page") << "btnNextPage" << false;
    QTest::newRow("rotate") << "btnAllPageRightRotate" << false;
    QTest::newRow("print, refused") << "btnPrint" << false;
    QTest::newRow("save as PDF, refused") << "btnSave" << false;
    QTest::newRow("export images, not offered") << "btnExport" << false;
    QTest::newRow("add bookmark, closed") << "btnBookmarks" << false;
    // A plain label, not a button: a click there must also leave focus on the view.
    QTest::newRow("a group's label") << "label_4" << false;
}

// A click anywhere in the toolbar, then Page Down as the platform delivers it: the key reaches
// the view of the current tab and moves through the document.
void TestMainWindowCommands::keysActOnTheDocumentAfterAToolbarClick()
{
    QFETCH(QString, clicked);
    QFETCH(bool, fromSearchBox);

    // The window is made active before any click, so the clicks and the key below land in the
    // focused window.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QWindow* const window = m_window->windowHandle();
    // Clicks at the target's centre in the main window's coordinates, sent through its native
    // window like a real pointer.
    const auto click = [&](QWidget* target) {
        QTest::mouseClick(window, Qt::LeftButton, {},
                          target->mapTo(m_window.get(), target->rect().center()));
    };
    if (fromSearchBox) {
        auto* const search = m_window->findChild<QLineEdit*>(QStringLiteral("searchBox"));
        click(search);
        QCOMPARE(m_window->focusWidget(), search);
    }

    // Closes the print and file dialogs as they open, so those rows click through with nothing
    // done.
    const ModalAnswerer answerer([](QWidget* modal) { return modal->close(); });
    auto* const target = m_window->findChild<QWidget*>(clicked);
    QVERIFY(target);
    click(target);
    for (BookmarkDialog* const bookmark : m_window->findChildren<BookmarkDialog*>()) {
        bookmark->close();
    }
    // Whatever was clicked, focus must end on the current tab's view.
    DocumentView* const view = tab(m_tabs->currentIndex())->documentView();
    QCOMPARE(m_window->focusWidget(), view);

    // Page Down may change the page or only the scroll position within it; either counts as
    // moving.
    const auto position = [view] {
        return QPoint(view->currentPage(), view->verticalScrollBar()->value());
    };
    const QPoint before = position();
    QTest::keyClick(window, Qt::Key_PageDown);
    // On failure, the message prints the view's state.
    QVERIFY2(position() != before, qPrintable(viewState(*view)));
}

ZELMORA_TEST_MAIN(TestMainWindowCommands)

#include "tst_mainwindowcommands.moc"
