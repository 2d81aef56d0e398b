#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QString>
#include <QStringList>

class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class QTreeView;

// The bookmark manager: a tree of every bookmarked file name with its bookmarks, as the store
// held them when the dialog was built, where the user deletes a file's bookmarks or one of them,
// renames a bookmark, or opens one when its file is open in a tab. Every action changes the
// store at once. The dialog owns its tree, model and buttons; its owner runs it modally and
// destroys it afterwards. Its texts are fixed and not translated. GUI thread only.
//
// The tree is filled in steps so that the dialog shows at once over thousands of bookmarks: the
// first files' rows before it is shown, the rest a batch at a time from its event loop, each
// batch appended after the rows already there and expanded. The rows a batch appends come from
// the store's content as it was when the dialog was built; the user may work on the rows already
// there meanwhile.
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
    // Appends the next files' rows, at least minimumRows rows unless the files run out.
    void appendFileRows(int minimumRows);
    void appendNextBatch();

    QTreeView* m_tree = nullptr;
    QStandardItemModel* m_model = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_renameButton = nullptr;
    QPushButton* m_openButton = nullptr;
    QStringList m_openFileNames;
    QTimer* m_fillTimer = nullptr;
    // The file entries being shown, and the first one without rows yet.
    QJsonArray m_entries;
    qsizetype m_nextEntry = 0;
};
