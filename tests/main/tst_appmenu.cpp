#include "common/productconstants.h"
#include "main/appmenu.h"
#include "main/recentfiles.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"

#include <memory>

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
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

QAction* entryWithText(const QMenu& menu, const QString& text)
{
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

private:
    std::unique_ptr<QPushButton> m_button;
    AppMenu* m_menu = nullptr;
};

void TestAppMenu::init()
{
    RecentFiles::save({});
    m_button = std::make_unique<QPushButton>();
    m_menu = AppMenu::attachTo(m_button.get(), nullptr);
    QVERIFY(m_menu);
    QCOMPARE(m_menu->parent(), m_button.get());
    QCOMPARE(m_button->menu(), m_menu->menu());
}

void TestAppMenu::menuOrder()
{
    QStringList texts;
    for (const QAction* const action : m_menu->menu()->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(
        texts,
        (QStringList {"Recent Files", "-", "Bookmarks", "-", "User Guide", "Feedback and Support",
                      "Show Log in Explorer", "Check for Updates", "About"}));
    QCOMPARE(m_menu->menu()->title(), QStringLiteral("Help"));
}

void TestAppMenu::nullButtonGivesNoMenu()
{
    QCOMPARE(AppMenu::attachTo(nullptr, m_button.get()), nullptr);
}

void TestAppMenu::recentFilesAreReadWhenTheSubmenuOpens()
{
    QMenu* const recent = m_menu->recentFiles();
    emit recent->aboutToShow();
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions().first()->text(), QStringLiteral("No Recent Files"));
    QVERIFY(!recent->actions().first()->isEnabled());

    const QString older = QDir::homePath() + QStringLiteral("/older.djvu");
    const QString newer = QDir::homePath() + QStringLiteral("/gone/newer.pdf");
    RecentFiles::add(older);
    RecentFiles::add(newer);
    emit recent->aboutToShow();
    QCOMPARE(recent->actions().size(), 2);
    QCOMPARE(recent->actions().at(0)->text(), QStringLiteral("1. newer.pdf"));
    QCOMPARE(recent->actions().at(0)->toolTip(), newer);
    QCOMPARE(recent->actions().at(1)->text(), QStringLiteral("2. older.djvu"));

    QSignalSpy picked(m_menu, &AppMenu::recentFileTriggered);
    recent->actions().at(0)->trigger();
    QCOMPARE(picked.count(), 1);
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
        dialog->reject();
        return true;
    });
    entryWithText(*m_menu->menu(), QStringLiteral("About"))->trigger();
    QCOMPARE(dialogs, 1);
}

ZELMORA_TEST_MAIN(TestAppMenu)

#include "tst_appmenu.moc"
