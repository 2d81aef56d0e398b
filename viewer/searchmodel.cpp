/*
 * Serves search results as a two-level tree. View rows sit at the top and come from a list of view
 * pointers kept sorted, so a view's row is found by binary search. Result rows sit beneath them,
 * and each child index carries its view's pointer as internal pointer. Each view's results are
 * kept in page order, so page queries are binary searches. The text roles go through
 * fetchSurroundingText, which answers from the text cache or starts a pool job and answers empty;
 * the watcher's finish slot stores the texts and reports the affected rows. Every change
 * notification is preceded by announceChange so the cache knows readers will re-read.
 */
#include "viewer/searchmodel.h"

#include "common/workpool.h"
#include "viewer/searchview.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QThreadPool>
#include <QtConcurrentRun>

namespace zelmora {

namespace {

using Result = QPair<int, QRectF>;

// Index of the first result on a page at or after `page`.
int lowerBound(const QList<Result>& results, int page)
{
    // Pages of results [2,2,5]: page 3 gives 2, page 6 gives 3, the size.
    return int(
        std::lower_bound(results.cbegin(), results.cend(), page,
                         [](const Result& result, int value) { return result.first < value; })
        - results.cbegin());
}

// Index of the first result on a page after `page`.
int upperBound(const QList<Result>& results, int page)
{
    // Pages [2,2,5]: page 2 gives 2, so upperBound minus lowerBound counts a page's matches.
    return int(
        std::upper_bound(results.cbegin(), results.cend(), page,
                         [](int value, const Result& result) { return value < result.first; })
        - results.cbegin());
}

} // namespace

SearchModel* SearchModel::s_instance = nullptr;

SearchModel* SearchModel::instance()
{
    if (s_instance == nullptr) {
        // The destructor clears s_instance, so a call after the model is gone makes a new one.
        s_instance = new SearchModel(QCoreApplication::instance());
    }
    return s_instance;
}

SearchModel::SearchModel(QObject* parent)
    : QAbstractItemModel(parent)
{ }

SearchModel::~SearchModel()
{
    // The watchers are children and go with the model; a job still running ends on its own,
    // holding what it reads, and its result goes with it.
    for (TextWatcher* const watcher : std::as_const(m_textWatchers)) {
        // Disconnecting before cancel keeps a finishing watcher from calling the slot on a model
        // being torn down.
        disconnect(watcher, nullptr, this, nullptr);
        watcher->cancel();
    }
    for (TextWatcher* const watcher : std::as_const(m_releasedWatchers)) {
        disconnect(watcher, nullptr, this, nullptr);
    }
    // Other instances may come from the public constructor; only the singleton resets the pointer.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

// Top-level indexes have a null internal pointer; a child index holds its view, which parent()
// turns back into a row.
QModelIndex SearchModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    if (!parent.isValid()) {
        return createIndex(row, column);
    }
    const int parentRow = parent.row();
    return createIndex(row, column, parentRow < m_views.size() ? m_views.at(parentRow) : nullptr);
}

QModelIndex SearchModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalPointer() == nullptr) {
        return {};
    }
    const int row = viewRow(static_cast<SearchView*>(child.internalPointer()));
    // A view no longer listed yields the root.
    return row < 0 ? QModelIndex() : createIndex(row, 0);
}

int SearchModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        return int(m_views.size());
    }
    // Only the first column of a view row has children.
    if (parent.internalPointer() != nullptr || parent.column() != 0
        || parent.row() >= m_views.size()) {
        return 0;
    }
    const QList<Result>* const results = resultsOf(m_views.at(parent.row()));
    return results == nullptr ? 0 : int(results->size());
}

int SearchModel::columnCount(const QModelIndex&) const
{
    // View rows show title and count; result rows show the page in column 1.
    return 2;
}

QVariant SearchModel::data(const QModelIndex& index, int role) const
{
    // Internal pointers are cast to SearchView, so indexes of other models are refused.
    if (!index.isValid() || index.model() != this) {
        return {};
    }
    if (index.internalPointer() != nullptr) {
        return resultData(static_cast<SearchView*>(index.internalPointer()), index.row(),
                          index.column(), role);
    }
    if (index.row() >= m_views.size()) {
        return {};
    }
    return viewData(m_views.at(index.row()), index.column(), role);
}

void SearchModel::insertResults(SearchView* view, int page, const QList<QRectF>& rects)
{
    if (rects.isEmpty()) {
        return;
    }

    int row = viewRow(view);
    if (row < 0) {
        // Inserting at the lower bound keeps m_views sorted for viewRow.
        row = int(std::lower_bound(m_views.cbegin(), m_views.cend(), view, std::less<SearchView*>())
                  - m_views.cbegin());
        announceChange();
        beginInsertRows({}, row, row);
        m_views.insert(row, view);
        m_results.insert(view, {});
        endInsertRows();
    }

    QList<Result>& results = m_results[view];
    // Pages [1,3] and two rects for page 3 give position 1: [1,3,3,3], the new rects before the
    // old page-3 entry, in their own order.
    const int position = lowerBound(results, page);
    announceChange();
    beginInsertRows(index(row, 0), position, position + int(rects.size()) - 1);
    // Default entries first, then filled in, so one block covers the announced rows.
    results.insert(position, rects.size(), Result());
    for (qsizetype offset = 0; offset < rects.size(); ++offset) {
        results[position + offset] = {page, rects.at(offset)};
    }
    endInsertRows();
}

void SearchModel::clearResults(SearchView* view)
{
    for (auto it = m_textWatchers.begin(); it != m_textWatchers.end();) {
        // Watcher keys pair the view with the result's bytes, so key().first names the view.
        if (it.key().first != view) {
            ++it;
            continue;
        }
        // A job under way ends on its own, holding what it reads, and counts against the limit of
        // jobs until then; one still queued ends as soon as it starts.
        TextWatcher* const watcher = it.value();
        watcher->cancel();
        // Kept here so the job still counts against maximumTextJobs until its watcher finishes.
        m_releasedWatchers.insert(watcher);
        it = m_textWatchers.erase(it);
    }

    m_textCache.removeView(view);
    // The view's rows are going, so its refused texts need no later report.
    m_refusedTexts.removeIf([view](const auto& item) { return item.key().first == view; });

    const int row = viewRow(view);
    // A view with jobs but no results has no row to remove.
    if (row >= 0) {
        announceChange();
        beginRemoveRows({}, row, row);
        m_views.removeAt(row);
        m_results.remove(view);
        endRemoveRows();
    }
}

QPersistentModelIndex SearchModel::findResult(SearchView* view,
                                              const QPersistentModelIndex& current, int currentPage,
                                              FindDirection direction) const
{
    const int row = viewRow(view);
    const QList<Result>* const results = resultsOf(view);
    if (row < 0 || results == nullptr || results->isEmpty()) {
        return {};
    }

    const int count = int(results->size());
    int found = 0;
    if (current.isValid()) {
        // Count 5: next from row 4 gives 0, previous from row 0 gives 4.
        found = direction == FindNext ? (current.row() + 1) % count
                                      : (current.row() + count - 1) % count;
    } else if (direction == FindNext) {
        // Pages [2,2,5] and current page 3: next gives index 2, the result on page 5; past the end
        // it wraps to 0.
        found = lowerBound(*results, currentPage);
        if (found == count) {
            found = 0;
        }
    } else {
        // Same pages and page 3: upperBound 2 minus 1 gives index 1; before the first it wraps to
        // the last.
        found = upperBound(*results, currentPage) - 1;
        if (found < 0) {
            found = count - 1;
        }
    }
    // A persistent index follows the row as later insertions move it.
    return QPersistentModelIndex(index(found, 0, index(row, 0)));
}

bool SearchModel::hasResults(SearchView* view) const
{
    const QList<Result>* const results = resultsOf(view);
    return results != nullptr && !results->isEmpty();
}

bool SearchModel::hasResultsOnPage(SearchView* view, int page) const
{
    const QList<Result>* const results = resultsOf(view);
    if (results == nullptr) {
        return false;
    }
    const int position = lowerBound(*results, page);
    // Pages [2,5] and page 3: position 1 holds page 5, so false.
    return position < results->size() && results->at(position).first == page;
}

void SearchModel::updateView(SearchView* view)
{
    const int row = viewRow(view);
    if (row < 0) {
        return;
    }
    announceChange();
    // Only column 0 of the view row is reported, where the progress role is read.
    emit dataChanged(index(row, 0), index(row, 0));
}

SearchView* SearchModel::viewForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    if (index.internalPointer() != nullptr) {
        return static_cast<SearchView*>(index.internalPointer());
    }
    return index.row() < m_views.size() ? m_views.at(index.row()) : nullptr;
}

void SearchModel::onFetchSurroundingTextFinished()
{
    // Anything but a TextWatcher sending is ignored.
    auto* const watcher = dynamic_cast<TextWatcher*>(sender());
    if (watcher == nullptr) {
        return;
    }
    // A released watcher's result reaches no row; its end instead replays the texts refused while
    // it held part of the limit.
    if (m_releasedWatchers.remove(watcher)) {
        watcher->deleteLater();
        // Its end announces nothing else: readers turned away meanwhile are told to ask again.
        const QHash<TextKey, int> refused = std::exchange(m_refusedTexts, {});
        for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
            resultTextsChanged(it.key(), it.value());
        }
        return;
    }
    // A watcher not in the map gives a default key, whose value check then fails.
    const TextKey key = m_textWatchers.key(watcher);
    if (m_textWatchers.value(key) != watcher) {
        return;
    }
    m_textWatchers.remove(key);
    watcher->deleteLater();
    if (watcher->isCanceled()) {
        return;
    }

    const TextJob job = watcher->result();
    // Texts are dropped when the view has lost its results or the cache refuses them.
    if (!m_results.contains(key.first) || !m_textCache.insert(key, job.texts)) {
        return;
    }
    // Empty texts read the same as texts not fetched yet.
    if (!job.texts.first.isEmpty() || !job.texts.second.isEmpty()) {
        resultTextsChanged(job.key, job.result.first);
    }
}

SearchModel::TextKey SearchModel::textKey(SearchView* view, const Result& result)
{
    // Page as qint32 then the rect: two results of one view with the same page and rect share a
    // key, hence one job and one text.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(result.first) << result.second;
    return {view, bytes};
}

int SearchModel::viewRow(SearchView* view) const
{
    const auto it
        = std::lower_bound(m_views.cbegin(), m_views.cend(), view, std::less<SearchView*>());
    // Requires m_views sorted by std::less, as insertResults keeps it.
    return it != m_views.cend() && *it == view ? int(it - m_views.cbegin()) : -1;
}

const QList<SearchModel::Result>* SearchModel::resultsOf(SearchView* view) const
{
    const auto it = m_results.constFind(view);
    // The pointer stays valid only until m_results changes.
    return it == m_results.cend() ? nullptr : &*it;
}

QVariant SearchModel::viewData(SearchView* view, int column, int role) const
{
    const QList<Result>* const results = resultsOf(view);
    if (results == nullptr) {
        return {};
    }
    const qlonglong count = results->size();
    switch (role) {
    case ResultCountRole:
        return count;
    case SearchProgressRole:
        return view->searchProgress();
    case Qt::DisplayRole:
        // Column 0 shows the view's title, column 1 the count.
        return column == 0 ? QVariant(view->title()) : QVariant(count);
    case Qt::ToolTipRole:
        return tr("<b>%1</b> occurrences").arg(count);
    default:
        return {};
    }
}

QVariant SearchModel::resultData(SearchView* view, int row, int column, int role) const
{
    const QList<Result>* const results = resultsOf(view);
    if (results == nullptr || row >= results->size()) {
        return {};
    }
    const Result& result = results->at(row);
    switch (role) {
    case ResultPageRole:
        return result.first;
    case ResultRectRole:
        return result.second;
    case SearchTextRole:
        return view->searchText();
    case MatchCaseRole:
        return view->searchMatchCase();
    case WholeWordsRole:
        return view->searchWholeWords();
    case MatchedTextRole:
    case SurroundingTextRole:
        // Reading a text starts its job.
        return const_cast<SearchModel*>(this)->fetchSurroundingText(view, result, role);
    case Qt::DisplayRole:
        return column == 1 ? QVariant(result.first) : QVariant();
    case Qt::ToolTipRole:
        // Pages [2,2,5], a row on page 2: 2 minus 0 gives 2 occurrences.
        return tr("<b>%1</b> occurrences on page <b>%2</b>")
            .arg(upperBound(*results, result.first) - lowerBound(*results, result.first))
            .arg(result.first);
    default:
        return {};
    }
}

QString SearchModel::fetchSurroundingText(SearchView* view, const Result& result, int role)
{
    const TextKey key = textKey(view, result);
    if (const SearchTextCache::Texts* const texts = m_textCache.find(key)) {
        // The pair holds the matched text first and the surrounding text second.
        return role == MatchedTextRole ? texts->first : texts->second;
    }
    if (m_textWatchers.contains(key)) {
        // At most one job per key; readers get empty until it ends.
        return {};
    }
    // Released jobs count too. A refusal is remembered only while some are running, since a live
    // job's end already reports its own rows and readers re-read then.
    if (m_textWatchers.size() + m_releasedWatchers.size() >= maximumTextJobs) {
        // A job that ends reaching a row makes readers ask again; one of a cleared view does not.
        if (!m_releasedWatchers.isEmpty()) {
            m_refusedTexts.insert(key, result.first);
        }
        return {};
    }
    // The cache decides given the keys already in flight; a refusal also answers empty.
    if (!m_textCache.canFetch(key, m_textWatchers.keys())) {
        return {};
    }

    auto* const watcher = new TextWatcher(this);
    m_textWatchers.insert(key, watcher);
    // Connected before setFuture, so a job that ends at once still reaches the slot.
    connect(watcher, &QFutureWatcherBase::finished, this,
            &SearchModel::onFetchSurroundingTextFinished);
    watcher->setFuture(QtConcurrent::run(
        workPool(),
        [key, result, read = view->surroundingTextReader(result.first, result.second)]() {
            return TextJob {key, result, read()};
        }));
    return {};
}

void SearchModel::resultTextsChanged(const TextKey& key, int page)
{
    SearchView* const view = key.first;
    const QList<Result>* const results = resultsOf(view);
    if (results == nullptr) {
        return;
    }
    int first = -1;
    int last = -1;
    // Only the page's rows are scanned; rows in between with other keys fall inside the reported
    // range too.
    for (int row = lowerBound(*results, page);
         row < results->size() && results->at(row).first == page; ++row) {
        if (textKey(view, results->at(row)) == key) {
            first = first < 0 ? row : first;
            last = row;
        }
    }
    if (first < 0) {
        return;
    }
    const QModelIndex parent = index(viewRow(view), 0);
    announceChange();
    // The range spans both columns, first to last matching row.
    emit dataChanged(index(first, 0, parent), index(last, 1, parent),
                     {MatchedTextRole, SurroundingTextRole});
}

void SearchModel::announceChange()
{
    // Forwarded so the cache can tell which texts readers still use.
    m_textCache.changeAnnounced();
}

} // namespace zelmora
