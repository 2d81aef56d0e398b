#pragma once

#include "main/searchresultentry.h"

#include <QList>
#include <QTableWidget>

// The table of one document view's search results: page and text per row, each row carrying the
// result's persistent index into the search model. A mouse click on a cell whose result still
// exists activates it; moving the current row with the keyboard does not.
//
// Rows can be rebuilt whole or changed a few at a time, and each row remembers whether its text is
// the result's own or a stand-in until the result's text has arrived. GUI thread only.
class SearchResultsTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit SearchResultsTable(QWidget* parent = nullptr);

    // Rebuilds every row without emitting any of the table's signals.
    void setResults(const QList<SearchResultEntry>& entries);
    // Rows whose texts are stand-ins until setResultText gives them their own.
    void insertResults(int row, const QList<SearchResultEntry>& entries);
    void setResultText(int row, const QString& text);
    bool hasResultText(int row) const;
    // The rows in sight, and as many again below them; first > last when there are none.
    QPair<int, int> rowsInSight() const;

signals:
    void resultActivated(const QPersistentModelIndex& index);

private slots:
    void onItemClicked(QTableWidgetItem* item);

private:
    void fillRows(int row, const QList<SearchResultEntry>& entries, bool ownTexts);
};
