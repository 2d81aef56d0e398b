#pragma once

#include "main/searchresultentry.h"

#include <QModelIndex>
#include <QObject>

class LeftPanel;

namespace zelmora {
class DocumentView;
class SearchModel;
} // namespace zelmora

// Keeps a side panel's results table in step with one document view's rows of the process-wide
// search model while the panel shows its results page.
//
// A change that arrives while the results page is not shown leaves the table alone and makes the
// next change rebuild it whole. While the table is in step, rows are inserted, removed and given
// their texts where the model changed, so that a search with thousands of results costs the window
// work in proportion to each change rather than to the table. Texts are asked for only for the
// rows in sight and a screen below them: asking the model for a result's text starts a job on the
// model's thread pool, and until it has arrived the row shows the search text.
//
// Owned by the document tab; holds the view, the panel and the model without owning them, and
// stops listening to the model when told to, before they go. GUI thread only.
class SearchResultsFeed : public QObject
{
public:
    SearchResultsFeed(zelmora::DocumentView* view, LeftPanel* panel, QObject* parent);

    // Brings the table in step with the model, when the results page is shown.
    void refresh();
    // The next change rebuilds the table whole.
    void invalidate() { m_inStep = false; }
    void stop();

private:
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    // Whether the change may be applied row by row; a table out of step is rebuilt instead.
    bool followsChange();
    void rebuild();
    QModelIndex resultsParent() const;
    bool isResultsParent(const QModelIndex& parent) const;
    QList<SearchResultEntry> entries(const QModelIndex& parent, int first, int last) const;
    // The surrounding text, else the matched text; empty until it has arrived.
    QString ownText(const QModelIndex& index) const;
    void fetchTextsInSight();

    zelmora::SearchModel* const m_model;
    zelmora::DocumentView* const m_view;
    LeftPanel* const m_panel;
    bool m_inStep = false;
};
