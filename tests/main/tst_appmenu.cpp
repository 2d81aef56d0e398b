/*
 * Tests AppMenu attached to a push button. It covers the order and texts of its entries and the
 * recent-files submenu, refilled from RecentFiles each time it is about to show. It also covers
 * the bookmark commands sent as fileActionTriggered, the help entries routed to desktop URLs, the
 * About dialog and the update service. Finally it checks entries whose ids the menu must ignore,
 * and the setting of every text again on a language change. init() empties the saved recent files
 * and builds a fresh button and menu before each test, so no test sees another's entries. Side
 * effects are observed through UrlRecorder, ModalAnswerer and the update service's check count.
 */
#include "common/productconstants.h"
#include "main/appmenu.h"
#include "main/multilanguage.h"
#include "main/recentfiles.h"
#include "platform/ikqupdatesservice.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"

#include <memory>

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QUrl>

using namespace zelmora::Test;

// The application menu: its order, the recent files read when the submenu opens, the bookmark
// commands and the routing of the help entries by their ids.
namespace {

// Receives the URLs the menu asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Takes over the three schemes the menu's entries open for the recorder's lifetime. The
    // destructor removes them so no handler points at a deleted recorder.
    UrlRecorder()
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Translates every text of the menu's context into itself marked, so that a text that was not
// set again after a language change still shows unmarked.
class MarkingTranslator : public QTranslator
{
public:
    static QString marked(const QString& text) { return QStringLiteral("[xx] ") + text; }

    // A QTranslator with nothing loaded reports itself empty. Overriding this keeps this file-less
    // translator from being treated as such.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // An empty string means no translation, so texts of other contexts keep their source form.
        return qstrcmp(context, "AppMenu") == 0 ? marked(QString::fromUtf8(sourceText)) : QString();
    }
};

// The menu as the user reads it: entries top to bottom, "-" for a separator.
QStringList entryTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* const action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The entries the menu makes but never shows, by their texts: the language entry and the FAQ.
QStringList hiddenEntryTexts(const QMenu& menu)
{
    QStringList texts;
    // findChildren also finds actions the menu owns but never added. Leaving out the menu's own
    // menuAction and the shown entries keeps only the hidden ones, sorted so creation order does
    // not matter.
    for (const QAction* const action : menu.findChildren<QAction*>()) {
        if (!action->isSeparator() && action != menu.menuAction()
            && !menu.actions().contains(action))
            texts.append(action->text());
    }
    texts.sort();
    return texts;
}

QAction* entryWithText(const QMenu& menu, const QString& text)
{
    // Exact text match, first match wins. After a language change the marked text must be given.
    // Returns null when no entry matches.
    for (QAction* const action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestAppMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void menuOrder();
    void nullButtonGivesNoMenu();
    void recentFilesAreReadWhenTheSubmenuOpens();
    void bookmarkCommands();
    void helpEntriesOpenTheirPages_data();
    void helpEntriesOpenTheirPages();
    void aboutShowsTheDialog();
    void checkForUpdatesAsksTheService();
    void unknownIdsDoNothing_data();
    void unknownIdsDoNothing();
    void textsFollowTheLanguage();

private:
    std::unique_ptr<QPushButton> m_button;
    AppMenu* m_menu = nullptr;
};

void TestAppMenu::init()
{
    // Starts each test with an empty list, so the submenu shows only its placeholder.
    RecentFiles::save({});
    m_button = std::make_unique<QPushButton>();
    // The menu is a child of the button, so replacing m_button in the next init() deletes the
    // previous menu with it.
    m_menu = AppMenu::attachTo(m_button.get(), nullptr);
    QVERIFY(m_menu);
    QCOMPARE(m_menu->parent(), m_button.get());
    QCOMPARE(m_button->menu(), m_menu->menu());
}

void TestAppMenu::menuOrder()
{
    QCOMPARE(
        entryTexts(*m_menu->menu()),
        (QStringList {"Recent Files", "-", "Bookmarks", "-", "User Guide", "Feedback and Support",
                      "Show Log in Explorer", "Check for Updates", "About"}));
    QCOMPARE(m_menu->menu()->title(), QStringLiteral("Help"));
}

void TestAppMenu::nullButtonGivesNoMenu()
{
    // A null button gives no menu, even with a widget as the second argument.
    QCOMPARE(AppMenu::attachTo(nullptr, m_button.get()), nullptr);
}

void TestAppMenu::recentFilesAreReadWhenTheSubmenuOpens()
{
    QMenu* const recent = m_menu->recentFiles();
    // Emitting aboutToShow by hand refills the submenu without opening it on screen.
    emit recent->aboutToShow();
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions().first()->text(), QStringLiteral("No Recent Files"));
    QVERIFY(!recent->actions().first()->isEnabled());

    const QString older = QDir::homePath() + QStringLiteral("/older.djvu");
    const QString newer = QDir::homePath() + QStringLiteral("/gone/newer.pdf");
    RecentFiles::add(older);
    // The one added last comes first, numbered from 1. Its text is the file name alone and its
    // tooltip the full path.
    RecentFiles::add(newer);
    emit recent->aboutToShow();
    QCOMPARE(recent->actions().size(), 2);
    QCOMPARE(recent->actions().at(0)->text(), QStringLiteral("1. newer.pdf"));
    QCOMPARE(recent->actions().at(0)->toolTip(), newer);
    QCOMPARE(recent->actions().at(1)->text(), QStringLiteral("2. older.djvu"));

    QSignalSpy picked(m_menu, &AppMenu::recentFileTriggered);
    recent->actions().at(0)->trigger();
    QCOMPARE(picked.count(), 1);
    // The signal carries the full path, not the shown text.
    QCOMPARE(picked.first().first().toString(), newer);
}

void TestAppMenu::bookmarkCommands()
{
    QAction* const bookmarksEntry = entryWithText(*m_menu->menu(), QStringLiteral("Bookmarks"));
    QVERIFY(bookmarksEntry && bookmarksEntry->menu());
    QMenu* const bookmarks = bookmarksEntry->menu();
    QSignalSpy actions(m_menu, &AppMenu::fileActionTriggered);
    entryWithText(*bookmarks, QStringLiteral("Add Bookmarks"))->trigger();
    entryWithText(*bookmarks, QStringLiteral("Manage Bookmarks"))->trigger();
    QCOMPARE(actions.count(), 2);
    // The commands arrive as FileAction values in the order they were triggered.
    QCOMPARE(actions.at(0).first().value<AppMenu::FileAction>(), AppMenu::AddBookmark);
    QCOMPARE(actions.at(1).first().value<AppMenu::FileAction>(), AppMenu::OpenManagerBookmarks);

    m_menu->setBookmarksEnabled(false);
    QVERIFY(!bookmarks->isEnabled());
    m_menu->setBookmarksEnabled(true);
    QVERIFY(bookmarks->isEnabled());
}

void TestAppMenu::helpEntriesOpenTheirPages_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("user guide") << "User Guide" << QUrl(USER_GUIDE_URL);
    QTest::newRow("support") << "Feedback and Support" << QUrl(SUPPORT_URL);
    // The log folder is LOG_DIR under the home path, opened as a local file URL.
    QTest::newRow("log folder") << "Show Log in Explorer"
                                << QUrl::fromLocalFile(QDir::homePath() + LOG_DIR);
}

void TestAppMenu::helpEntriesOpenTheirPages()
{
    QFETCH(QString, entry);
    QFETCH(QUrl, url);
    UrlRecorder desktop;
    QAction* const action = entryWithText(*m_menu->menu(), entry);
    QVERIFY(action);
    action->trigger();
    // Exactly one URL, so each entry opens its own page and nothing else.
    QCOMPARE(desktop.urls, QList<QUrl> {url});
}

void TestAppMenu::aboutShowsTheDialog()
{
    int dialogs = 0;
    const ModalAnswerer answerer([&dialogs](QWidget* modal) {
        auto* const dialog = qobject_cast<QDialog*>(modal);
        if (!dialog)
            return false;
        ++dialogs;
        // reject() ends the modal run so that trigger() returns. Widgets that are not dialogs are
        // passed over.
        dialog->reject();
        return true;
    });
    entryWithText(*m_menu->menu(), QStringLiteral("About"))->trigger();
    QCOMPARE(dialogs, 1);
}

void TestAppMenu::checkForUpdatesAsksTheService()
{
    const auto service = Tolvenar::IKQUpdatesService::Shared();
    const int checksBefore = service->CheckCount();
    UrlRecorder desktop;
    entryWithText(*m_menu->menu(), QStringLiteral("Check for Updates"))->trigger();
    QCOMPARE(service->CheckCount(), checksBefore + 1);
    // The update check goes through the service alone and opens no page.
    QCOMPARE(desktop.urls, QList<QUrl>());
}

void TestAppMenu::unknownIdsDoNothing_data()
{
    QTest::addColumn<bool>("bookmarks");
    QTest::addColumn<QVariant>("id");

    // The rows named for About and Check for Updates use 103 and 104. Sent from the bookmarks
    // submenu they must do nothing, as must the bookmark ids sent from the help menu, so each menu
    // acts only on its own ids.
    QTest::newRow("help, no id") << false << QVariant();
    QTest::newRow("help, 0") << false << QVariant(0);
    QTest::newRow("help, 99") << false << QVariant(99);
    QTest::newRow("help, 106") << false << QVariant(106);
    QTest::newRow("help, -1") << false << QVariant(-1);
    // A bookmark entry reaches the help menu too when the user picks it in the submenu.
    QTest::newRow("help, add bookmark") << false << QVariant(int(AppMenu::AddBookmark));
    QTest::newRow("help, manage bookmarks")
        << false << QVariant(int(AppMenu::OpenManagerBookmarks));
    QTest::newRow("bookmarks, no id") << true << QVariant();
    QTest::newRow("bookmarks, add file") << true << QVariant(int(AppMenu::AddFile));
    QTest::newRow("bookmarks, 8") << true << QVariant(8);
    QTest::newRow("bookmarks, about") << true << QVariant(103);
    QTest::newRow("bookmarks, check for updates") << true << QVariant(104);
}

void TestAppMenu::unknownIdsDoNothing()
{
    QFETCH(bool, bookmarks);
    QFETCH(QVariant, id);
    QMenu* const menu
        = bookmarks ? entryWithText(*m_menu->menu(), "Bookmarks")->menu() : m_menu->menu();
    QVERIFY(menu);
    // The stray entry carries only the id under test, so any reaction would come from the id, not
    // the text.
    QAction* const entry = menu->addAction(QStringLiteral("Stray"));
    entry->setData(id);

    const auto service = Tolvenar::IKQUpdatesService::Shared();
    const int checksBefore = service->CheckCount();
    UrlRecorder desktop;
    QSignalSpy fileActions(m_menu, &AppMenu::fileActionTriggered);
    QSignalSpy recentFiles(m_menu, &AppMenu::recentFileTriggered);
    int dialogs = 0;
    // Counts any modal widget at all and closes it, so a wrongly shown dialog cannot block the
    // test.
    const ModalAnswerer answerer([&dialogs](QWidget* modal) {
        ++dialogs;
        modal->close();
        return true;
    });
    QSignalSpy triggered(menu, &QMenu::triggered);
    entry->trigger();
    // Lets any queued reaction run before the counts are read.
    QCoreApplication::processEvents();

    // The menu did receive the trigger, so the zero counts below mean it was ignored rather than
    // never delivered.
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(fileActions.count(), 0);
    QCOMPARE(recentFiles.count(), 0);
    QCOMPARE(desktop.urls, QList<QUrl>());
    QCOMPARE(service->CheckCount(), checksBefore);
    QCOMPARE(dialogs, 0);
}

// Every title and entry is set again from its translation when the language changes, the
// entries the menu never shows included; the recent files are translated when the submenu opens.
void TestAppMenu::textsFollowTheLanguage()
{
    const QStringList english {"Recent Files",
                               "-",
                               "Bookmarks",
                               "-",
                               "User Guide",
                               "Feedback and Support",
                               "Show Log in Explorer",
                               "Check for Updates",
                               "About"};
    const QStringList hidden {"Language", "Product FAQ"};
    QMenu* const bookmarks = entryWithText(*m_menu->menu(), "Bookmarks")->menu();
    QVERIFY(bookmarks);
    QCOMPARE(hiddenEntryTexts(*m_menu->menu()), hidden);

    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Setting the language makes the menu fetch each text again, now through the marking
    // translator.
    MultiLanguage::instance()->setLanguage(1);

    QStringList marked;
    for (const QString& text : english)
        marked.append(text == QStringLiteral("-") ? text : MarkingTranslator::marked(text));
    QCOMPARE(entryTexts(*m_menu->menu()), marked);
    QCOMPARE(m_menu->menu()->title(), MarkingTranslator::marked("Help"));
    QCOMPARE(bookmarks->title(), MarkingTranslator::marked("Bookmarks"));
    QCOMPARE(m_menu->recentFiles()->title(), MarkingTranslator::marked("Recent Files"));
    QCOMPARE(entryTexts(*bookmarks),
             (QStringList {MarkingTranslator::marked("Add Bookmarks"),
                           MarkingTranslator::marked("Manage Bookmarks")}));
    QCOMPARE(hiddenEntryTexts(*m_menu->menu()),
             (QStringList {MarkingTranslator::marked("Language"),
                           MarkingTranslator::marked("Product FAQ")}));
    // The placeholder is made only when the submenu is about to show, so it is translated only
    // then.
    emit m_menu->recentFiles()->aboutToShow();
    QCOMPARE(entryTexts(*m_menu->recentFiles()),
             QStringList {MarkingTranslator::marked("No Recent Files")});
    // The ids stay with their entries: the translated entry still checks for updates.
    const auto service = Tolvenar::IKQUpdatesService::Shared();
    const int checksBefore = service->CheckCount();
    // Found by its marked text, the entry still reaches the service, so its id survived the
    // retranslation.
    entryWithText(*m_menu->menu(), MarkingTranslator::marked("Check for Updates"))->trigger();
    QCOMPARE(service->CheckCount(), checksBefore + 1);

    QVERIFY(QCoreApplication::removeTranslator(&translator));
    // With the translator removed, setting the language again brings back every source text,
    // showing that none stayed marked.
    MultiLanguage::instance()->setLanguage(1);
    QCOMPARE(entryTexts(*m_menu->menu()), english);
    QCOMPARE(m_menu->menu()->title(), QStringLiteral("Help"));
    QCOMPARE(hiddenEntryTexts(*m_menu->menu()), hidden);
}

ZELMORA_TEST_MAIN(TestAppMenu)

#include "tst_appmenu.moc"
