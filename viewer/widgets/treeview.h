#pragma once

#include <QTreeView>

namespace zelmora {

// A tree view that records each row's expanded state in its model under the expansion role and
// expands or collapses whole subtrees, to a depth or from one. Rows are walked in column 0; an
// invalid index stands for the top level. Does not own its model; owned by its parent widget;
// GUI thread only.
class TreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TreeView(int expansionRole = Qt::UserRole, QWidget* parent = nullptr);

public slots:
    void expandAbove(const QModelIndex& child);

    void expandAll(const QModelIndex& index = QModelIndex());
    void collapseAll(const QModelIndex& index = QModelIndex());

    int expandedDepth(const QModelIndex& index = QModelIndex());

    void expandToDepth(const QModelIndex& index, int depth);
    void collapseFromDepth(const QModelIndex& index, int depth);

    void restoreExpansion(const QModelIndex& index = QModelIndex());

    void on_expanded(const QModelIndex& index);
    void on_collapsed(const QModelIndex& index);

private:
    QModelIndex child(const QModelIndex& parent, int row) const;
    int rowCount(const QModelIndex& parent) const;

    const int m_expansionRole;
};

} // namespace zelmora
