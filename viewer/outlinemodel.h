#pragma once

#include "viewer/model/outlineentry.h"
#include "viewer/outlineroles.h"

#include <QAbstractItemModel>
#include <QSet>

namespace zelmora {

// A document's outline as a tree of two columns: the entry's title and its page's label. Each
// entry carries its link under the outline roles and whether it is expanded under
// ExpansionRole, which only setData changes and which emits no change notification.
//
// An index's internal pointer is the entry list that holds its row: the outline itself for
// top-level entries, else the children of the parent entry. The outline never changes after
// construction, so these pointers and the expanded entries stay valid. Children hang below
// column 0 only. Entries below Model::maximumOutlineDepth are cut off.
//
// Owned by its QObject parent, which also provides the page labels; GUI thread only.
class OutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // pageLabel is called with the link's page, -1 for an entry without destination.
    OutlineModel(Model::Outline outline, PageLabelFunction pageLabel, QObject* parent);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    using Entries = QList<Model::OutlineEntry>;

    const Model::OutlineEntry& entry(const QModelIndex& index) const;
    QModelIndex findParent(const Entries& entries, const Entries* children) const;

    const Model::Outline m_outline;
    QSet<const Model::OutlineEntry*> m_expanded;
    const PageLabelFunction m_pageLabel;
};

} // namespace zelmora
