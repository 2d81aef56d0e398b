#pragma once

#include "main/searchresultentry.h"

#include <QList>
#include <QWidget>

class QGraphicsScene;
class QStackedWidget;
class SearchResultsTable;
class ThumbnailView;

namespace zelmora {
class ThumbnailItem;
} // namespace zelmora

// The side panel of a document tab: a stack of the thumbnail view and the search-results table,
// and the panel's mode, 0 hidden (the tab collapses it), 1 thumbnails, 2 search results. The tab
// decides when the mode changes and what the two pages show; the panel keeps no document state.
// Owns its widgets; the thumbnails scene and the search model's rows belong to others.
// GUI thread only.
class LeftPanel : public QWidget
{
    Q_OBJECT

public:
    explicit LeftPanel(QWidget* parent = nullptr);

    int panelMode() const { return m_panelMode; }
    ThumbnailView* thumbnailView() const { return m_thumbnailView; }
    SearchResultsTable* resultsTable() const { return m_resultsTable; }

    void setHiddenMode();
    void showThumbnails();
    void showSearchResults();
    // Back to the thumbnails page; a hidden panel stays hidden.
    void leaveSearchResults();

    void clearSearchResults();
    void setSearchResults(const QList<SearchResultEntry>& entries);
    void setThumbnailScene(QGraphicsScene* scene);
    // Highlights the thumbnail of the 1-based page; a page without an item changes nothing.
    void setCurrentPage(const QList<zelmora::ThumbnailItem*>& items, int page);

signals:
    void searchResultActivated(const QPersistentModelIndex& index);

private:
    int m_panelMode = 0;
    QStackedWidget* m_pageStack = nullptr;
    ThumbnailView* m_thumbnailView = nullptr;
    SearchResultsTable* m_resultsTable = nullptr;
};
