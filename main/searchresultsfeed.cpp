/*
 * Mirrors this view's rows of the shared search model into the side panel's results table. The
 * model's insert, remove and data signals and the table's scroll bar all lead to handlers that
 * first pass through followsChange. That check does nothing while the results page is hidden and
 * marks the table out of step. When the page is shown but the table is out of step, it rebuilds
 * the whole table. Rows first show the view's search text, and fetchTextsInSight replaces it with
 * each result's own text only for rows near the viewport. stop cuts both signal sources.
 */
#include "main/searchresultsfeed.h"

#include "main/leftpanel.h"
#include "main/searchresultstable.h"
#include "viewer/documentview.h"
#include "viewer/searchmodel.h"

#include <QScrollBar>

namespace {

// Panel mode at which the results page is shown; in any other mode the feed changes nothing.
constexpr int resultsPageMode = 2;

} // namespace

SearchResultsFeed::SearchResultsFeed(zelmora::DocumentView* view, LeftPanel* panel, QObject* parent)
    : QObject(parent)
    , m_model(zelmora::SearchModel::instance())
    , m_view(view)
    , m_panel(panel)
{
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SearchResultsFeed::onRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &SearchResultsFeed::onRowsRemoved);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &SearchResultsFeed::onDataChanged);

    // Scrolling or resizing changes which rows are in sight, so both move the text fetch along;
    // the range also changes as rows are added or removed.
    const QScrollBar* const scrollBar = m_panel->resultsTable()->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, &SearchResultsFeed::fetchTextsInSight);
    connect(scrollBar, &QScrollBar::rangeChanged, this, &SearchResultsFeed::fetchTextsInSight);
}

void SearchResultsFeed::refresh()
{
    if (m_panel->panelMode() != resultsPageMode) {
        return;
    }
    // A table in step only needs texts for rows that came into sight; one out of step is refilled
    // from the model.
    if (m_inStep) {
        fetchTextsInSight();
    } else {
        rebuild();
    }
}

void SearchResultsFeed::stop()
{
    disconnect(m_model, nullptr, this, nullptr);
    disconnect(m_panel->resultsTable()->verticalScrollBar(), nullptr, this, nullptr);
}

void SearchResultsFeed::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (!followsChange()) {
        return;
    }
    if (isResultsParent(parent)) {
        m_panel->resultsTable()->insertResults(first, entries(parent, first, last));
    } else if (!parent.isValid()) {
        // A top-level insertion that contains this view's row means its results just appeared: the
        // view's row inserted at 3 with first = last = 3 rebuilds the table from all its children.
        const int row = resultsParent().row();
        if (row >= first && row <= last) {
            rebuild();
            return;
        }
    }
    fetchTextsInSight();
}

void SearchResultsFeed::onRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (!followsChange()) {
        return;
    }
    SearchResultsTable* const table = m_panel->resultsTable();
    // Table rows match model rows one for one, so the range is removed as given: rows 4 to 6
    // remove three table rows starting at row 4.
    if (isResultsParent(parent)) {
        table->model()->removeRows(first, last - first + 1);
    } else if (!parent.isValid() && !resultsParent().isValid()) {
        m_panel->clearSearchResults();
    }
    fetchTextsInSight();
}

void SearchResultsFeed::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!followsChange()) {
        return;
    }
    if (isResultsParent(topLeft.parent())) {
        SearchResultsTable* const table = m_panel->resultsTable();
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            const QString text = ownText(m_model->index(row, 0, topLeft.parent()));
            if (!text.isEmpty()) {
                table->setResultText(row, text);
            }
        }
    }
    fetchTextsInSight();
}

bool SearchResultsFeed::followsChange()
{
    if (m_panel->panelMode() != resultsPageMode) {
        m_inStep = false;
        return false;
    }
    // A partial change cannot be applied to a table out of step; the rebuild reads the model's
    // current state, which already includes this change.
    if (!m_inStep) {
        rebuild();
        return false;
    }
    return true;
}

void SearchResultsFeed::rebuild()
{
    // Set first because fetchTextsInSight below does nothing without it; it stays set even when
    // the view has no results, so later changes are applied row by row.
    m_inStep = true;
    m_panel->clearSearchResults();
    const QModelIndex parent = resultsParent();
    if (!parent.isValid()) {
        return;
    }
    // With no children, rowCount is 0 and last is -1, which gives an empty list.
    m_panel->resultsTable()->insertResults(0, entries(parent, 0, m_model->rowCount(parent) - 1));
    fetchTextsInSight();
}

QModelIndex SearchResultsFeed::resultsParent() const
{
    // Linear scan of the top-level rows for the one that belongs to this view; an invalid index
    // when none does.
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_model->viewForIndex(index) == m_view) {
            return index;
        }
    }
    return {};
}

bool SearchResultsFeed::isResultsParent(const QModelIndex& parent) const
{
    return parent.isValid() && !parent.parent().isValid()
        && m_model->viewForIndex(parent) == m_view;
}

QList<SearchResultEntry> SearchResultsFeed::entries(const QModelIndex& parent, int first,
                                                    int last) const
{
    const QString standIn = m_view->searchText();
    QList<SearchResultEntry> entries;
    // qMax keeps the reservation at zero when last is below first.
    entries.reserve(qMax(0, last - first + 1));
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        entries.append({index.data(zelmora::SearchModel::ResultPageRole).toInt(), standIn,
                        QPersistentModelIndex(index)});
    }
    return entries;
}

QString SearchResultsFeed::ownText(const QModelIndex& index) const
{
    const QString surrounding = index.data(zelmora::SearchModel::SurroundingTextRole).toString();
    if (!surrounding.isEmpty()) {
        return surrounding;
    }
    return index.data(zelmora::SearchModel::MatchedTextRole).toString();
}

void SearchResultsFeed::fetchTextsInSight()
{
    if (!m_inStep || m_panel->panelMode() != resultsPageMode) {
        return;
    }
    SearchResultsTable* const table = m_panel->resultsTable();
    const auto [first, last] = table->rowsInSight();
    for (int row = first; row <= last; ++row) {
        // Rows that already show their own text are skipped, so scrolling back over them costs
        // only this check.
        if (table->hasResultText(row)) {
            continue;
        }
        const QTableWidgetItem* const pageItem = table->item(row, 0);
        // The page item carries the persistent index. It becomes invalid once the result has left
        // the model, and such a row is skipped.
        const QPersistentModelIndex index = pageItem != nullptr
            ? pageItem->data(Qt::UserRole).value<QPersistentModelIndex>()
            : QPersistentModelIndex();
        const QString text = index.isValid() ? ownText(index) : QString();
        if (!text.isEmpty()) {
            table->setResultText(row, text);
        }
    }
}
