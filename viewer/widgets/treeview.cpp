/*
 * Every expand and collapse is written into the model under the expansion role, and
 * restoreExpansion reads those values back. The recursive walkers go down column 0 through child
 * and rowCount. Without a model, rowCount is 0, so no walk goes anywhere.
 */
#include "viewer/widgets/treeview.h"

namespace zelmora {

TreeView::TreeView(int expansionRole, QWidget* parent)
    : QTreeView(parent)
    , m_expansionRole(expansionRole)
{
    // Expansions made by the walkers below also pass through these connections, so the model
    // follows every change.
    connect(this, &QTreeView::expanded, this, &TreeView::on_expanded);
    connect(this, &QTreeView::collapsed, this, &TreeView::on_collapsed);
}

void TreeView::expandAbove(const QModelIndex& child)
{
    // The walk starts at the parent, so the child itself keeps its state.
    for (QModelIndex index = child.parent(); index.isValid(); index = index.parent()) {
        expand(index);
    }
}

void TreeView::expandAll(const QModelIndex& index)
{
    if (!index.isValid()) {
        QTreeView::expandAll();
        return;
    }

    if (!isExpanded(index)) {
        expand(index);
    }

    // Children are visited even when the index was already expanded, so the whole subtree ends up
    // open.
    for (int row = 0; row < rowCount(index); ++row) {
        expandAll(child(index, row));
    }
}

void TreeView::collapseAll(const QModelIndex& index)
{
    if (!index.isValid()) {
        QTreeView::collapseAll();
        return;
    }

    if (isExpanded(index)) {
        collapse(index);
    }

    for (int row = 0; row < rowCount(index); ++row) {
        collapseAll(child(index, row));
    }
}

int TreeView::expandedDepth(const QModelIndex& index)
{
    // A collapsed row or a leaf counts as 0. The invalid root adds nothing. Example: A is
    // expanded, its child B is expanded, and B's child C is a leaf. C gives 0, B gives 1, A gives
    // 2, and the root returns 2.
    if (index.isValid() && (!isExpanded(index) || rowCount(index) == 0)) {
        return 0;
    }

    int depth = 0;

    for (int row = 0; row < rowCount(index); ++row) {
        depth = qMax(depth, expandedDepth(child(index, row)));
    }

    return index.isValid() ? 1 + depth : depth;
}

void TreeView::expandToDepth(const QModelIndex& index, int depth)
{
    if (!index.isValid()) {
        for (int row = 0; row < rowCount(index); ++row) {
            expandToDepth(child(index, row), depth);
        }

        return;
    }

    // Depth 1 opens only this row; depth 2 or more also goes down with one less. From the root,
    // depth 2 opens the top rows and their children.
    if (depth > 0 && !isExpanded(index)) {
        expand(index);
    }

    if (depth >= 2) {
        for (int row = 0; row < rowCount(index); ++row) {
            expandToDepth(child(index, row), depth - 1);
        }
    }
}

void TreeView::collapseFromDepth(const QModelIndex& index, int depth)
{
    if (!index.isValid()) {
        for (int row = 0; row < rowCount(index); ++row) {
            collapseFromDepth(child(index, row), depth);
        }

        return;
    }

    // Depth counts down by one per level. From the root with depth 1, the top rows stay as they
    // are, and every row below them is collapsed.
    if (depth <= 0 && isExpanded(index)) {
        collapse(index);
    }

    for (int row = 0; row < rowCount(index); ++row) {
        collapseFromDepth(child(index, row), depth - 1);
    }
}

void TreeView::restoreExpansion(const QModelIndex& index)
{
    if (index.isValid()) {
        const bool expanded = index.data(m_expansionRole).toBool();

        // Only rows that differ are changed. setExpanded emits expanded or collapsed, which writes
        // the same value back to the model.
        if (isExpanded(index) != expanded) {
            setExpanded(index, expanded);
        }
    }

    for (int row = 0; row < rowCount(index); ++row) {
        restoreExpansion(child(index, row));
    }
}

void TreeView::on_expanded(const QModelIndex& index)
{
    if (model() != nullptr) {
        model()->setData(index, true, m_expansionRole);
    }
}

void TreeView::on_collapsed(const QModelIndex& index)
{
    if (model() != nullptr) {
        model()->setData(index, false, m_expansionRole);
    }
}

QModelIndex TreeView::child(const QModelIndex& parent, int row) const
{
    // Only reached inside loops bounded by rowCount, which is 0 without a model, so model() is set
    // here.
    return model()->index(row, 0, parent);
}

int TreeView::rowCount(const QModelIndex& parent) const
{
    return model() != nullptr ? model()->rowCount(parent) : 0;
}

} // namespace zelmora
