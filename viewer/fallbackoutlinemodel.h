#pragma once

#include "viewer/outlineroles.h"

#include <functional>

#include <QAbstractTableModel>

namespace zelmora {

// The outline of a document that has none: one row per page, showing "Page %1" and the page's
// label, with the page under OutlinePageRole and no position. Nothing in it can be expanded.
//
// The page count and labels are asked for on every call, from the functions given by the
// QObject parent that owns the model; GUI thread only.
class FallbackOutlineModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    FallbackOutlineModel(std::function<int()> numberOfPages, PageLabelFunction pageLabel,
                         QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const std::function<int()> m_numberOfPages;
    const PageLabelFunction m_pageLabel;
};

} // namespace zelmora
