/*
 * Serves an outline as a two-column item model whose tree is walked through pointers to entry
 * lists. The constructor first trims the outline to the maximum depth without recursion. After
 * that, index stores the list that holds a row, entry reads the row back from that list, and
 * parent searches from the top for the entry that owns the list. Expansion is a set of entry
 * addresses, which stay fixed because m_outline is const.
 */
#include "viewer/outlinemodel.h"

#include <utility>
#include <vector>

namespace zelmora {

namespace {

using Entries = QList<Model::OutlineEntry>;

// Taken apart list by list, since destroying nested entries recurses once per level.
void destroyFlat(Entries entries)
{
    // A stack of lists stands in for recursion. Each popped list moves its non-empty children onto
    // the stack before it is destroyed at the end of the iteration, so no list is destroyed while
    // it still holds nested entries.
    std::vector<Entries> pending;
    pending.push_back(std::move(entries));
    while (!pending.empty()) {
        Entries current = std::move(pending.back());
        pending.pop_back();
        for (Model::OutlineEntry& entry : current) {
            if (!entry.children.isEmpty()) {
                pending.push_back(std::move(entry.children));
            }
        }
    }
}

// Without recursion, as the outline may come from anywhere; what is left below the maximum
// depth is bounded for the walks over this model (finding a parent, expansion paths, a tree
// view expanding everything).
Model::Outline cutToMaximumDepth(Model::Outline outline)
{
    // Depth is 1 at the top level. Entries above the maximum depth get their children queued one
    // level deeper, and entries at the maximum lose their children. With a maximum of 3, entries
    // at depth 3 stay but have no children.
    std::vector<std::pair<Entries*, int>> pending {{&outline, 1}};
    while (!pending.empty()) {
        const auto [entries, depth] = pending.back();
        pending.pop_back();
        for (Model::OutlineEntry& entry : *entries) {
            if (depth < Model::maximumOutlineDepth) {
                pending.push_back({&entry.children, depth + 1});
            } else if (!entry.children.isEmpty()) {
                destroyFlat(std::move(entry.children));
            }
        }
    }
    return outline;
}

} // namespace

OutlineModel::OutlineModel(Model::Outline outline, PageLabelFunction pageLabel, QObject* parent)
    : QAbstractItemModel(parent)
    , m_outline(cutToMaximumDepth(std::move(outline)))
    , m_pageLabel(std::move(pageLabel))
{ }

QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent)) {
        return {};
    }

    // The const_cast only meets createIndex's void pointer. entry reads through it as const, and
    // setData writes only to m_expanded.
    const Entries* const entries = parent.isValid() ? &entry(parent).children : &m_outline;
    return createIndex(row, column, const_cast<Entries*>(entries));
}

QModelIndex OutlineModel::parent(const QModelIndex& child) const
{
    // Top-level rows point at m_outline, and their parent is the invisible root. Any other list
    // has to be found by a search from the top.
    if (!child.isValid() || child.internalPointer() == &m_outline) {
        return {};
    }

    return findParent(m_outline, static_cast<const Entries*>(child.internalPointer()));
}

int OutlineModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        return int(m_outline.size());
    }
    return parent.column() == 0 ? int(entry(parent).children.size()) : 0;
}

int OutlineModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant OutlineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }

    const Model::OutlineEntry& outlineEntry = entry(index);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return outlineEntry.title;
        case 1:
            // The label is computed on every request and is never stored.
            return m_pageLabel(outlineEntry.link.page);
        default:
            return {};
        }
    case OutlinePageRole:
        return outlineEntry.link.page;
    case OutlineLeftRole:
        return outlineEntry.link.left;
    case OutlineTopRole:
        return outlineEntry.link.top;
    case OutlineLinkRole:
        return outlineEntry.link.urlOrFileName;
    case ExpansionRole:
        return m_expanded.contains(&outlineEntry);
    default:
        return {};
    }
}

// Expansion is bookkeeping for the view that shows the tree, which already knows of the change.
bool OutlineModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != ExpansionRole) {
        return false;
    }

    if (value.toBool()) {
        // Inserting an entry twice, or removing one that is absent, changes nothing. Any valid
        // index with ExpansionRole returns true whatever the value.
        m_expanded.insert(&entry(index));
    } else {
        m_expanded.remove(&entry(index));
    }
    return true;
}

const Model::OutlineEntry& OutlineModel::entry(const QModelIndex& index) const
{
    // There is no bounds check, so the index must come from this model, whose row always lies
    // inside the list it points to.
    return static_cast<const Entries*>(index.internalPointer())->at(index.row());
}

// Searches the entries themselves before descending, so shallow parents are found first.
QModelIndex OutlineModel::findParent(const Entries& entries, const Entries* children) const
{
    // Example: for the children list of B, where B is under top entry A, the first loop misses at
    // the top level. The recursion into A's children then finds B and returns an index whose
    // pointer is A's children list.
    for (int row = 0; row < entries.size(); ++row) {
        if (&entries.at(row).children == children) {
            return createIndex(row, 0, const_cast<Entries*>(&entries));
        }
    }

    for (const Model::OutlineEntry& outlineEntry : entries) {
        const QModelIndex found = findParent(outlineEntry.children, children);
        if (found.isValid()) {
            return found;
        }
    }

    // An invalid result means the list belongs to no entry in the searched lists.
    return {};
}

} // namespace zelmora
