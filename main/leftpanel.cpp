/*
 * Builds a document tab's side panel: a stacked widget holding the thumbnail view and the
 * search-results table, with the panel mode kept as a plain int beside it. The show and leave
 * methods switch the visible page and set the mode together, while setHiddenMode changes only the
 * mode and leaves the page as it was. The table's resultActivated signal is passed on unchanged as
 * searchResultActivated.
 */
#include "main/leftpanel.h"

#include "main/searchresultstable.h"
#include "main/thumbnailview.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int panelWidth = 200;

} // namespace

LeftPanel::LeftPanel(QWidget* parent)
    : QWidget(parent)
    , m_pageStack(new QStackedWidget(this))
    , m_thumbnailView(new ThumbnailView(m_pageStack))
    , m_resultsTable(new SearchResultsTable(m_pageStack))
{
    setFixedWidth(panelWidth);

    m_pageStack->addWidget(m_thumbnailView);
    m_pageStack->addWidget(m_resultsTable);
    m_pageStack->setCurrentWidget(m_thumbnailView);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageStack);

    connect(m_resultsTable, &SearchResultsTable::resultActivated, this,
            &LeftPanel::searchResultActivated);
}

void LeftPanel::setHiddenMode()
{
    m_panelMode = 0;
}

void LeftPanel::showThumbnails()
{
    m_pageStack->setCurrentWidget(m_thumbnailView);
    m_panelMode = 1;
}

void LeftPanel::showSearchResults()
{
    m_pageStack->setCurrentWidget(m_resultsTable);
    m_panelMode = 2;
}

void LeftPanel::leaveSearchResults()
{
    m_pageStack->setCurrentWidget(m_thumbnailView);
    // Only a panel already in mode 0 keeps it; mode 1 or 2 becomes 1.
    if (m_panelMode != 0) {
        m_panelMode = 1;
    }
}

void LeftPanel::clearSearchResults()
{
    m_resultsTable->setRowCount(0);
}

void LeftPanel::setSearchResults(const QList<SearchResultEntry>& entries)
{
    m_resultsTable->setResults(entries);
}

void LeftPanel::setThumbnailScene(QGraphicsScene* scene)
{
    m_thumbnailView->setScene(scene);
}

void LeftPanel::setCurrentPage(const QList<zelmora::ThumbnailItem*>& items, int page)
{
    // The page is 1-based: page 3 of five items highlights items.at(2), while page 0 or 6 is
    // ignored.
    if (page >= 1 && page <= items.size()) {
        m_thumbnailView->setHighlightedItem(items.at(page - 1));
    }
}
