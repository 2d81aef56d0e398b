#pragma once

#include "viewer/model/document.h"

#include <QAbstractTableModel>

namespace zelmora {

// A document's properties as a table of (name, value) rows in the order given, display role
// only. Owned by its QObject parent; GUI thread only.
class PropertiesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    PropertiesModel(Model::Properties properties, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const Model::Properties m_properties;
};

} // namespace zelmora
