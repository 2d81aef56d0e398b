#include "main/bookmarklistdialog.h"

#include "main/bookmarkstore.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A bookmark row keeps its page and the title under which the store holds it. The store finds a
// bookmark by page and title, and when the user has edited the row its text is already the new
// title, so the old one must be kept apart to find the bookmark again.
constexpr int pageRole = Qt::UserRole;
constexpr int storedTitleRole = Qt::UserRole + 1;

// Rows appended before the dialog shows, enough to fill its tree; then per step of its event
// loop, few enough that the dialog keeps answering the user.
constexpr int firstRows = 100;
constexpr int batchRows = 500;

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
    , m_fillTimer(new QTimer(this))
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
    // Every row is 20 pixels high by the style, so the tree need not measure thousands of them.
    m_tree->setUniformRowHeights(true);
    m_tree->setStyleSheet(treeStyleSheet);
    layout->addWidget(m_tree);

    connect(m_fillTimer, &QTimer::timeout, this, &BookmarkListDialog::appendNextBatch);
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
    m_fillTimer->stop();
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Bookmarks")});

    m_entries = BookmarkStore::load(BookmarkStore::filePrefix())
                    .value(QStringLiteral("bookmarks"))
                    .toArray();
    m_nextEntry = 0;
    appendFileRows(firstRows);
    if (m_nextEntry < m_entries.size()) {
        m_fillTimer->start(0);
    }
}

void BookmarkListDialog::appendNextBatch()
{
    appendFileRows(batchRows);
    if (m_nextEntry >= m_entries.size()) {
        m_fillTimer->stop();
        m_entries = {};
    }
}

void BookmarkListDialog::appendFileRows(int minimumRows)
{
    const int firstRow = m_model->rowCount();
    int rows = 0;
    while (rows < minimumRows && m_nextEntry < m_entries.size()) {
        const QJsonObject file = m_entries.at(m_nextEntry++).toObject();
        auto* fileItem = new QStandardItem(file.value(QStringLiteral("fileName")).toString());
        fileItem->setEditable(false);
        const QJsonArray children = file.value(QStringLiteral("children")).toArray();
        QList<QStandardItem*> bookmarkItems;
        bookmarkItems.reserve(children.size());
        for (const QJsonValue& child : children) {
            bookmarkItems.append(makeBookmarkItem(child.toObject()));
        }
        // The bookmarks go to the file item in one step while it is outside the model; rows
        // handed over together are put in the item's existing columns only. The file item joins
        // the model alone, since only that hands the model on to the bookmark items, whose edits
        // it then reports.
        fileItem->setColumnCount(1);
        fileItem->appendRows(bookmarkItems);
        m_model->appendRow(fileItem);
        rows += 1 + int(bookmarkItems.size());
    }
    for (int row = firstRow; row < m_model->rowCount(); ++row) {
        m_tree->expand(m_model->index(row, 0));
    }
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
