#pragma once

#include <memory>

#include <QObject>

class QAction;
class QMenu;
class QPushButton;

// The popup menu of the window frame's menu button: the recent files, read afresh each time
// their submenu opens; the two bookmark commands; and the help entries (user guide, support
// page, the Log folder, the update check, About). Owns the menus it makes; the frame connects
// its signals to the main window. GUI thread only.
class AppMenu : public QObject
{
    Q_OBJECT

public:
    enum FileAction {
        AddFile = 1,
        ClearAll = 2,
        SelectAll = 3,
        AppClose = 4,
        ClearFinishedItems = 5,
        AddBookmark = 6,
        OpenManagerBookmarks = 7
    };
    Q_ENUM(FileAction)

    // Null for a null button; otherwise a new menu object whose parent is parent (the button
    // when parent is null), set as the button's menu.
    static AppMenu* attachTo(QPushButton* button, QObject* parent);

    explicit AppMenu(QObject* parent = nullptr);
    ~AppMenu() override;

    void setBookmarksEnabled(bool enabled);

    // The menu the button shows; null until attached.
    QMenu* menu() const { return helpMenu.get(); }
    QMenu* recentFiles() const { return recentFilesMenu.get(); }

signals:
    void fileActionTriggered(AppMenu::FileAction action);
    void recentFileTriggered(const QString& filePath);

private slots:
    void onHelpMenuTriggered(QAction* action);
    void onBookmarkMenuTriggered(QAction* action);
    void onLanguageActionTriggered();

private:
    void assemble();
    void rebuildRecentFiles();
    void retranslate();
    QAction* makeEntry(QMenu* menu, int id);

    // Without a parent, so that no widget takes them; this object's own.
    std::unique_ptr<QMenu> helpMenu;
    std::unique_ptr<QMenu> bookmarksMenu;
    QAction* languageAction = nullptr;
    QAction* userGuideAction = nullptr;
    QAction* faqAction = nullptr;
    QAction* feedbackAction = nullptr;
    QAction* logAction = nullptr;
    QAction* updateAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* recentFilesAction = nullptr;
    std::unique_ptr<QMenu> recentFilesMenu;
    QAction* addBookmarkAction = nullptr;
    QAction* manageBookmarksAction = nullptr;
};
