/*
 * Builds a flat page list for the outline view by asking the stored functions for the page count
 * and labels on each call, so it always follows the document without storing rows. A valid parent
 * has no rows, which keeps the list flat, and each row is mapped to its 1-based page in data().
 */
#include "viewer/fallbackoutlinemodel.h"

#include <limits>
#include <utility>

#include <QCoreApplication>

namespace zelmora {

FallbackOutlineModel::FallbackOutlineModel(std::function<int()> numberOfPages,
                                           PageLabelFunction pageLabel, QObject* parent)
    : QAbstractTableModel(parent)
    , m_numberOfPages(std::move(numberOfPages))
    , m_pageLabel(std::move(pageLabel))
{ }

int FallbackOutlineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_numberOfPages();
}

int FallbackOutlineModel::columnCount(const QModelIndex&) const
{
    return 2;
}

// Row 0 is page 1; the label function is called with that 1-based number.
QVariant FallbackOutlineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }

    const int page = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            // Translated with the document view's texts, whose outline this stands in for.
            return QCoreApplication::translate("zelmora::DocumentView", "Page %1")
                .arg(m_pageLabel(page));
        case 1:
            return m_pageLabel(page);
        default:
            return {};
        }
    case OutlinePageRole:
        return page;
    case OutlineLeftRole:
    case OutlineTopRole:
        // NaN is the value jumpToPage reads as keeping the current position on that axis.
        return std::numeric_limits<qreal>::quiet_NaN();
    default:
        return {};
    }
}

} // namespace zelmora
