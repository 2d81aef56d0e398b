#include "main/bookmarklistdialog.h"

#include "main/bookmarkstore.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A bookmark row keeps its page and the title under which the store holds it. The store finds a
// bookmark by page and title, and when the user has edited the row its text is already the new
// title, so the old one must be kept apart to find the bookmark again.
constexpr int pageRole = Qt::UserRole;
constexpr int storedTitleRole = Qt::UserRole + 1;

const QString treeStyleSheet = QStringLiteral(
    "QTreeView { border: none; color: black; alternate-background-color: #F7F7F7; "
    "background-color: white; }"
    "QTreeView::item { height: 20px; }"
    "QTreeView QLineEdit { background-color: white; color: black; "
    "border: 1px solid rgb(59, 130, 247); border-radius: 2px; padding: 0px; margin: 2px; "
    "font-size: 12px; }");

const QString buttonStyleSheet = QStringLiteral(
    "QPushButton { background-color: white; color: black; border: 1px solid #dcdcdc; "
    "border-radius: 4px; font-size: 12px; }"
    "QPushButton:pressed { background-color: #f0f0f0; }"
    "QPushButton:disabled { color: #aaaaaa; border-color: #eeeeee; }");

QPushButton* makeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(68, 22);
    button->setStyleSheet(buttonStyleSheet);
    button->setEnabled(false);
    return button;
}

QStandardItem* makeBookmarkItem(const QJsonObject& bookmark)
{
    const QString title = bookmark.value(QStringLiteral("title")).toString();
    auto* item = new QStandardItem(title);
    // A page that is missing or not a whole number reads as 0, as in the store.
    item->setData(bookmark.value(QStringLiteral("page")).toInt(), pageRole);
    item->setData(title, storedTitleRole);
    return item;
}

} // namespace

BookmarkListDialog::BookmarkListDialog(const QStringList& openFileNames, QWidget* parent)
    : QDialog(parent)
    , m_tree(new QTreeView(this))
    , m_model(new QStandardItemModel(this))
    , m_openFileNames(openFileNames)
{
    setWindowTitle(QStringLiteral("Bookmarks"));
    setFixedSize(500, 528);
    setStyleSheet(QStringLiteral("* { font-size: 12px; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tree->setHeaderHidden(true);
    m_tree->setModel(m_model);
    m_tree->setAlternatingRowColors(true);
    // A title is edited only through Rename; a double click neither edits nor opens a row.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setIndentation(20);
    m_tree->setStyleSheet(treeStyleSheet);
    layout->addWidget(m_tree);

    loadTreeData();

    auto* buttonBar = new QWidget(this);
    buttonBar->setFixedHeight(72);
    auto* buttonLayout = new QHBoxLayout(buttonBar);
    buttonLayout->setContentsMargins(20, 0, 20, 0);
    buttonLayout->setSpacing(10);
    buttonLayout->addStretch();
    m_deleteButton = makeButton(QStringLiteral("Delete"), buttonBar);
    m_renameButton = makeButton(QStringLiteral("Rename"), buttonBar);
    m_openButton = makeButton(QStringLiteral("Open"), buttonBar);
    buttonLayout->addWidget(m_deleteButton);
    buttonLayout->addWidget(m_renameButton);
    buttonLayout->addWidget(m_openButton);
    layout->addWidget(buttonBar);

    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BookmarkListDialog::updateBtnStates);
    connect(m_renameButton, &QPushButton::clicked, this,
            [this] { m_tree->edit(m_tree->currentIndex()); });
    connect(m_openButton, &QPushButton::clicked, this, &BookmarkListDialog::openCurrentBookmark);
    // Connected after the model is filled, so that filling it renames nothing.
    connect(m_model, &QStandardItemModel::itemChanged, this,
            &BookmarkListDialog::treeViewItemChanged);
    connect(m_deleteButton, &QPushButton::clicked, this,
            &BookmarkListDialog::onDeleteButtonClicked);
}

BookmarkListDialog::~BookmarkListDialog() = default;

void BookmarkListDialog::updateBtnStates()
{
    const QModelIndex current = m_tree->currentIndex();
    const QModelIndex fileIndex = current.parent();
    m_deleteButton->setEnabled(current.isValid());
    m_renameButton->setEnabled(fileIndex.isValid());
    m_openButton->setEnabled(fileIndex.isValid()
                             && m_openFileNames.contains(fileIndex.data().toString()));
}

void BookmarkListDialog::loadTreeData()
{
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Bookmarks")});

    const QJsonArray entries = BookmarkStore::load(BookmarkStore::filePrefix())
                                   .value(QStringLiteral("bookmarks"))
                                   .toArray();
    for (const QJsonValue& entry : entries) {
        const QJsonObject file = entry.toObject();
        auto* fileItem = new QStandardItem(file.value(QStringLiteral("fileName")).toString());
        fileItem->setEditable(false);
        const QJsonArray children = file.value(QStringLiteral("children")).toArray();
        for (const QJsonValue& child : children) {
            fileItem->appendRow(makeBookmarkItem(child.toObject()));
        }
        m_model->appendRow(fileItem);
    }
    m_tree->expandAll();
}

void BookmarkListDialog::treeViewItemChanged(QStandardItem* item)
{
    const QStandardItem* const fileItem = item->parent();
    if (fileItem == nullptr) {
        return;
    }
    const QString oldTitle = item->data(storedTitleRole).toString();
    const QString newTitle = item->text();
    // Also the change below, which records the new title and comes back here.
    if (newTitle == oldTitle) {
        return;
    }
    BookmarkStore::rename(BookmarkStore::filePrefix(), fileItem->text(),
                          item->data(pageRole).toInt(), oldTitle, newTitle);
    item->setData(newTitle, storedTitleRole);
    qDebug(
        "%s",
        qUtf8Printable(QStringLiteral("书签重命名成功:%1 -> %2").arg(fileItem->text(), newTitle)));
}

void BookmarkListDialog::onDeleteButtonClicked()
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid()) {
        return;
    }
    const QModelIndex fileIndex = current.parent();
    if (fileIndex.isValid()) {
        BookmarkStore::remove(BookmarkStore::filePrefix(), fileIndex.data().toString(),
                              current.data(pageRole).toInt(),
                              current.data(storedTitleRole).toString());
    } else {
        // Page -1 removes the file's entry with all its bookmarks.
        BookmarkStore::remove(BookmarkStore::filePrefix(), current.data().toString(), -1,
                              QString());
    }
    m_model->removeRow(current.row(), fileIndex);
    updateBtnStates();
}

void BookmarkListDialog::openCurrentBookmark()
{
    const QModelIndex current = m_tree->currentIndex();
    const QModelIndex fileIndex = current.parent();
    if (!fileIndex.isValid()) {
        return;
    }
    emit jumpToPage(fileIndex.data().toString(), current.data(pageRole).toInt());
    accept();
}
