#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

// The bookmark manager: a tree of every bookmarked file name with its bookmarks, as the store
// held them when the dialog was built, where the user deletes a file's bookmarks or one of them,
// renames a bookmark, or opens one when its file is open in a tab. Every action changes the
// store at once. The dialog owns its tree, model and buttons; its owner runs it modally and
// destroys it afterwards. Its texts are fixed and not translated. GUI thread only.
class BookmarkListDialog : public QDialog
{
    Q_OBJECT

public:
    // openFileNames are the file names, without folder, of the documents open in tabs; only
    // their bookmarks can be opened.
    explicit BookmarkListDialog(const QStringList& openFileNames, QWidget* parent = nullptr);
    ~BookmarkListDialog() override;

signals:
    // The user chose to open the bookmark on pageNumber (1-based) of the document fileName; the
    // dialog is accepted right after.
    void jumpToPage(const QString& fileName, int pageNumber);

private slots:
    void updateBtnStates();
    void loadTreeData();
    void treeViewItemChanged(QStandardItem* item);
    void onDeleteButtonClicked();

private:
    void openCurrentBookmark();

    QTreeView* m_tree = nullptr;
    QStandardItemModel* m_model = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_renameButton = nullptr;
    QPushButton* m_openButton = nullptr;
    QStringList m_openFileNames;
};
