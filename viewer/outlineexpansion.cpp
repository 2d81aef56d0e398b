/*
 * Walks a whole subtree depth first. Each call extends its own copy of the parent's path, so
 * collecting from the old model and applying to the new one compare byte strings that are built
 * the same way.
 */
#include "viewer/outlineexpansion.h"

#include "viewer/outlineroles.h"

#include <QAbstractItemModel>

namespace zelmora {

void appendDisplayPath(const QModelIndex& index, QByteArray& path)
{
    path.append(index.data(Qt::DisplayRole).toByteArray());
    // The NUL closes each part, so a title "A" followed by "BC" cannot match "AB" followed by "C".
    path.append('\0');
}

void collectExpandedPaths(const QAbstractItemModel* model, QSet<QByteArray>& paths,
                          const QModelIndex& index, const QByteArray& parentPath)
{
    QByteArray path = parentPath;
    appendDisplayPath(index, path);

    if (index.data(ExpansionRole).toBool()) {
        paths.insert(path);
    }

    for (int row = 0; row < model->rowCount(index); ++row) {
        collectExpandedPaths(model, paths, model->index(row, 0, index), path);
    }
}

void applyExpandedPaths(QAbstractItemModel* model, const QSet<QByteArray>& paths,
                        const QModelIndex& index, const QByteArray& parentPath)
{
    QByteArray path = parentPath;
    appendDisplayPath(index, path);

    if (paths.contains(path)) {
        // Only expands. Rows whose path is absent keep whatever expansion the new model already
        // gives them.
        model->setData(index, true, ExpansionRole);
    }

    for (int row = 0; row < model->rowCount(index); ++row) {
        applyExpandedPaths(model, paths, model->index(row, 0, index), path);
    }
}

} // namespace zelmora
