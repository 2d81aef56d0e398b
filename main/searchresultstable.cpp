#include "main/searchresultstable.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {

const QString resultsTableStyleSheet = QStringLiteral(R"(
    QTableWidget {
        background-color           : white;
        alternate-background-color : #f4f5f5;
        border                     : none;
        outline                    : 0;
        gridline-color             : #F0F0F0;
    }
    QTableWidget::item {
        padding : 5px;
        color   : #333333;
        border  : 1px solid transparent;
    }
    QTableWidget::item:selected {
        background-color : #2a65d9;
        color            : white;
        border           : 1px solid transparent;
    }
    QHeaderView::section {
        background-color : white;
        padding          : 4px;
        border           : none;
        border-bottom    : 1px solid #DCDCDC;
        border-right     : 1px solid #DCDCDC;
        font-size        : 12px;
        font-weight      : normal;
        color            : black;
    }
)");

// Set on a row's text item once it shows the result's own text.
constexpr int ownTextRole = Qt::UserRole + 1;

// Both columns carry the index, so a click on either cell activates the result.
QTableWidgetItem* resultItem(const QString& text, const QPersistentModelIndex& index)
{
    auto* item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, QVariant::fromValue(index));
    return item;
}

} // namespace

SearchResultsTable::SearchResultsTable(QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({tr("Page"), tr("Result")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Results are read-only and are selected as whole rows.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(resultsTableStyleSheet);

    connect(this, &QTableWidget::itemClicked, this, &SearchResultsTable::onItemClicked);
}

void SearchResultsTable::setResults(const QList<SearchResultEntry>& entries)
{
    // Blocked so that clearing and refilling emit none of the table's own signals, such as
    // itemChanged for each new item.
    const QSignalBlocker blocker(this);

    setRowCount(0);
    fillRows(0, entries, true);
}

void SearchResultsTable::insertResults(int row, const QList<SearchResultEntry>& entries)
{
    const QSignalBlocker blocker(this);

    fillRows(row, entries, false);
}

void SearchResultsTable::setResultText(int row, const QString& text)
{
    QTableWidgetItem* const textItem = item(row, 1);
    // With no item at that row, for example a row past the end, the table stays unchanged.
    if (textItem == nullptr) {
        return;
    }
    const QSignalBlocker blocker(this);
    textItem->setText(text);
    textItem->setToolTip(text);
    // From now on hasResultText is true for the row, so fetchTextsInSight skips it.
    textItem->setData(ownTextRole, true);
}

bool SearchResultsTable::hasResultText(int row) const
{
    const QTableWidgetItem* const textItem = item(row, 1);
    return textItem != nullptr && textItem->data(ownTextRole).toBool();
}

QPair<int, int> SearchResultsTable::rowsInSight() const
{
    if (rowCount() == 0) {
        return {0, -1};
    }
    // rowAt gives -1 where there is no row, and qMax keeps first at 0.
    const int first = qMax(0, rowAt(0));
    const int lastShown = rowAt(viewport()->height() - 1);
    // When the rows end above the viewport's bottom, the last row counts as in sight. With rows 10
    // to 19 shown, a table of 100 rows gives {10, 29} and one of 25 rows gives {10, 24}.
    const int last = lastShown < 0 ? rowCount() - 1 : lastShown;
    return {first, qMin(rowCount() - 1, last + (last - first + 1))};
}

void SearchResultsTable::fillRows(int row, const QList<SearchResultEntry>& entries, bool ownTexts)
{
    const int count = int(entries.size());
    // An empty list inserts nothing, so insertRows is never called with a zero count.
    if (count == 0) {
        return;
    }
    // One insertion for all rows: row by row would move the rows below once per row.
    model()->insertRows(row, count);
    for (int offset = 0; offset < count; ++offset) {
        const SearchResultEntry& entry = entries.at(offset);
        setItem(row + offset, 0, resultItem(QString::number(entry.page), entry.index));
        QTableWidgetItem* const textItem = resultItem(entry.text, entry.index);
        textItem->setToolTip(entry.text);
        if (ownTexts) {
            textItem->setData(ownTextRole, true);
        }
        setItem(row + offset, 1, textItem);
    }
}

void SearchResultsTable::onItemClicked(QTableWidgetItem* item)
{
    if (item == nullptr) {
        return;
    }
    const QPersistentModelIndex index = item->data(Qt::UserRole).value<QPersistentModelIndex>();
    // The index is invalid once the result has left the search model, and then the click does
    // nothing.
    if (index.isValid()) {
        emit resultActivated(index);
    }
}
