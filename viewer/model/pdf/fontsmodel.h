#pragma once

#include <QList>

#include <poppler-qt6.h>

class QAbstractItemModel;

namespace zelmora::Model {

// A new table model without a parent over a copy of the fonts, one row per font with the
// columns name, type, embedded, subset and file. The caller owns it.
QAbstractItemModel* createFontsModel(const QList<Poppler::FontInfo>& fonts);

} // namespace zelmora::Model
