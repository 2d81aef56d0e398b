#pragma once

#include <QByteArray>
#include <QSet>

class QAbstractItemModel;
class QModelIndex;

namespace zelmora {

// Carrying the expanded sections of an outline model over to the model of a reloaded document.
//
// A section is known by its expansion path: the path of its parent followed by its display
// text (column 0, UTF-8) and a NUL byte, the top level (invalid index) having the empty text.
// So "Intro" under "Part One" is "\0Part One\0Intro\0". Sections are matched by their titles
// alone: same-titled siblings share their expansion, and a section whose title or ancestry
// changed is not found. Expansion is read and written under ExpansionRole; models without it
// have nothing expanded. GUI thread only.

// Appends the part of the index itself to the path of its parent.
void appendDisplayPath(const QModelIndex& index, QByteArray& path);

// Adds the paths of the index and of all rows below it that are expanded.
void collectExpandedPaths(const QAbstractItemModel* model, QSet<QByteArray>& paths,
                          const QModelIndex& index, const QByteArray& parentPath);

// Expands the index and every row below it whose path is in the set.
void applyExpandedPaths(QAbstractItemModel* model, const QSet<QByteArray>& paths,
                        const QModelIndex& index, const QByteArray& parentPath);

} // namespace zelmora
