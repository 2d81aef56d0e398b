/*
 * Builds the menu-button popup out of three QMenu objects: the help menu that the button shows,
 * with the bookmark submenu and the recent-files submenu inserted at its top. Entries carry an
 * integer id in their data, which the triggered handlers and retranslate read back, and entryText
 * maps that id to its source text. A triggered help entry opens a web page, a folder or a dialog
 * itself, while bookmark and recent-file entries are passed on as signals.
 */
#include "main/appmenu.h"

#include "common/appconfig.h"
#include "common/productconstants.h"
#include "main/about.h"
#include "main/multilanguage.h"
#include "main/recentfiles.h"
#include "main/updatecheck.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

namespace {

// Entry ids, the actions' data.
enum EntryId {
    // Help ids begin at 100, clear of the FileAction values 1 to 7 that the bookmark entries
    // carry, so one id names one entry across both menus.
    UserGuide = 100,
    ProductFaq = 101,
    FeedbackAndSupport = 102,
    AboutEntry = 103,
    CheckForUpdates = 104,
    ShowLog = 105
};

// The translatable text of an entry by its id; -1 is the language entry.
const char* entryText(int id)
{
    // The context string matches the class name, so the tr calls in AppMenu find these texts'
    // translations.
    switch (id) {
    case UserGuide:
        return QT_TRANSLATE_NOOP("AppMenu", "User Guide");
    case ProductFaq:
        return QT_TRANSLATE_NOOP("AppMenu", "Product FAQ");
    case FeedbackAndSupport:
        return QT_TRANSLATE_NOOP("AppMenu", "Feedback and Support");
    case ShowLog:
        return QT_TRANSLATE_NOOP("AppMenu", "Show Log in Explorer");
    case CheckForUpdates:
        return QT_TRANSLATE_NOOP("AppMenu", "Check for Updates");
    case AboutEntry:
        return QT_TRANSLATE_NOOP("AppMenu", "About");
    case AppMenu::AddBookmark:
        return QT_TRANSLATE_NOOP("AppMenu", "Add Bookmarks");
    case AppMenu::OpenManagerBookmarks:
        return QT_TRANSLATE_NOOP("AppMenu", "Manage Bookmarks");
    default:
        return QT_TRANSLATE_NOOP("AppMenu", "Language");
    }
}

void openWebPage(const QString& address)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace

AppMenu* AppMenu::attachTo(QPushButton* button, QObject* parent)
{
    if (!button)
        return nullptr;
    // Falls back to the button, so the object dies with it; the menus stay owned by this object,
    // since setMenu takes no ownership.
    auto* const menu = new AppMenu(parent ? parent : button);
    menu->assemble();
    button->setMenu(menu->helpMenu.get());
    return menu;
}

AppMenu::AppMenu(QObject* parent)
    : QObject(parent)
    , recentFilesMenu(std::make_unique<QMenu>())
{
    recentFilesMenu->setTitle(tr("Recent Files"));
    connect(recentFilesMenu.get(), &QMenu::aboutToShow, this, &AppMenu::rebuildRecentFiles);
    connect(MultiLanguage::instance(), &MultiLanguage::languageChanged, this,
            &AppMenu::retranslate);
}

AppMenu::~AppMenu() = default;

QAction* AppMenu::makeEntry(QMenu* menu, int id)
{
    auto* const action = new QAction(tr(entryText(id)), menu);
    // The language entry, id -1, gets no data, so its data reads back as 0 and the help handler
    // ignores it.
    if (id > 0)
        action->setData(id);
    return action;
}

void AppMenu::assemble()
{
    helpMenu = std::make_unique<QMenu>();
    helpMenu->setTitle(tr("Help"));
    helpMenu->setWindowFlags(helpMenu->windowFlags() | Qt::FramelessWindowHint);
    languageAction = makeEntry(helpMenu.get(), -1);
    userGuideAction = makeEntry(helpMenu.get(), UserGuide);
    faqAction = makeEntry(helpMenu.get(), ProductFaq);
    feedbackAction = makeEntry(helpMenu.get(), FeedbackAndSupport);
    logAction = makeEntry(helpMenu.get(), ShowLog);
    updateAction = makeEntry(helpMenu.get(), CheckForUpdates);
    aboutAction = makeEntry(helpMenu.get(), AboutEntry);
    if (!USER_GUIDE_URL.isEmpty())
        helpMenu->addAction(userGuideAction);
    helpMenu->addActions({feedbackAction, logAction, updateAction, aboutAction});
    connect(helpMenu.get(), &QMenu::triggered, this, &AppMenu::onHelpMenuTriggered);

    bookmarksMenu = std::make_unique<QMenu>();
    bookmarksMenu->setTitle(tr("Bookmarks"));
    addBookmarkAction = makeEntry(bookmarksMenu.get(), AddBookmark);
    manageBookmarksAction = makeEntry(bookmarksMenu.get(), OpenManagerBookmarks);
    bookmarksMenu->addActions({addBookmarkAction, manageBookmarksAction});
    connect(bookmarksMenu.get(), &QMenu::triggered, this, &AppMenu::onBookmarkMenuTriggered);
    QAction* const firstHelpEntry = helpMenu->actions().value(0);
    // Traced with the guide address set: after this the help menu reads Bookmarks, separator, User
    // Guide, Support, Log, Updates, About.
    helpMenu->insertMenu(firstHelpEntry, bookmarksMenu.get());
    helpMenu->insertSeparator(firstHelpEntry);

    recentFilesAction = recentFilesMenu->menuAction();
    // The separator is appended here and then moved by insertAction above the Bookmarks entry,
    // giving Recent Files, separator, Bookmarks, separator, then the help entries.
    QAction* const separator = helpMenu->addSeparator();
    QAction* const first = helpMenu->actions().value(0);
    helpMenu->insertAction(first, recentFilesAction);
    helpMenu->insertAction(first, separator);
}

void AppMenu::rebuildRecentFiles()
{
    // clear deletes the previous entries the menu owns, and their connections with them, so
    // entries never pile up across openings.
    recentFilesMenu->clear();
    const QStringList paths = RecentFiles::load();
    int number = 0;
    for (const QString& path : paths) {
        QAction* const entry = recentFilesMenu->addAction(
            QStringLiteral("%1. %2").arg(++number).arg(QFileInfo(path).fileName()));
        entry->setData(path);
        entry->setToolTip(path);
        connect(entry, &QAction::triggered, this,
                [this, entry] { emit recentFileTriggered(entry->data().toString()); });
    }
    if (paths.isEmpty())
        recentFilesMenu->addAction(tr("No Recent Files"))->setEnabled(false);
}

void AppMenu::retranslate()
{
    recentFilesMenu->setTitle(tr("Recent Files"));
    if (!helpMenu)
        return;
    helpMenu->setTitle(tr("Help"));
    bookmarksMenu->setTitle(tr("Bookmarks"));
    languageAction->setText(tr(entryText(-1)));
    for (QAction* const action :
         {userGuideAction, faqAction, feedbackAction, logAction, updateAction, aboutAction,
          addBookmarkAction, manageBookmarksAction})
        action->setText(tr(entryText(action->data().toInt())));
}

void AppMenu::setBookmarksEnabled(bool enabled)
{
    if (bookmarksMenu)
        bookmarksMenu->setEnabled(enabled);
}

void AppMenu::onBookmarkMenuTriggered(QAction* action)
{
    // A null action counts as id 0, which matches no entry.
    const int id = action ? action->data().toInt() : 0;
    if (id == AddBookmark || id == OpenManagerBookmarks)
        emit fileActionTriggered(FileAction(id));
}

void AppMenu::onHelpMenuTriggered(QAction* action)
{
    // Entries of the submenus reach this handler too, as QMenu::triggered also fires on the parent
    // menu; their ids fall to the default case.
    switch (action ? action->data().toInt() : 0) {
    case UserGuide:
        openWebPage(USER_GUIDE_URL);
        break;
    case ProductFaq:
        openWebPage(FAQ_URL);
        break;
    case FeedbackAndSupport:
        openWebPage(SUPPORT_URL);
        break;
    case AboutEntry:
        showAboutDialog();
        break;
    case CheckForUpdates:
        checkForUpdates();
        break;
    case ShowLog:
        // The log folder is the home folder followed by LOG_DIR, opened in the system's file
        // browser.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::homePath() + LOG_DIR));
        break;
    default:
        break;
    }
}

void AppMenu::onLanguageActionTriggered()
{
    const auto* const action = qobject_cast<const QAction*>(sender());
    if (!action)
        return;
    // Applied to the running interface, then saved so that the next start uses it too.
    const int code = action->data().toInt();
    MultiLanguage::instance()->setLanguage(code);
    AppConfig::instance()->setLanguage(code);
}
