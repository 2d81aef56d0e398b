/*
 * A private table model answers Qt's view queries from its own copy of the font list, so later
 * changes to the caller's list do not reach the view. Only display text is served, with booleans
 * turned into words by pdfYesOrNo and header titles by pdfText.
 */
#include "viewer/model/pdf/fontsmodel.h"

#include "viewer/model/pdf/pdftexts.h"

#include <QAbstractTableModel>

namespace zelmora::Model {

namespace {

class FontsModel : public QAbstractTableModel
{
public:
    explicit FontsModel(const QList<Poppler::FontInfo>& fonts)
        : m_fonts(fonts)
    { }

    int rowCount(const QModelIndex& parent) const override
    {
        // Rows exist only under the invisible root, which keeps the model flat; the count is
        // narrowed from qsizetype to int as Qt's API needs.
        return parent.isValid() ? 0 : int(m_fonts.size());
    }

    int columnCount(const QModelIndex&) const override { return 5; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles, such as tooltips or alignment, get an empty value, so the view uses its
        // defaults.
        if (!index.isValid() || role != Qt::DisplayRole) {
            return {};
        }

        const Poppler::FontInfo& font = m_fonts.at(index.row());
        switch (index.column()) {
        case 0:
            return font.name();
        case 1:
            return font.typeName();
        case 2:
            return pdfYesOrNo(font.isEmbedded());
        case 3:
            return pdfYesOrNo(font.isSubset());
        case 4:
            return font.file();
        default:
            return {};
        }
    }

    // Only horizontal display headers are named; any section past 4 falls to the default and gets
    // an empty value.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }

        switch (section) {
        case 0:
            return pdfText("Name");
        case 1:
            return pdfText("Type");
        case 2:
            return pdfText("Embedded");
        case 3:
            return pdfText("Subset");
        case 4:
            return pdfText("File");
        default:
            return {};
        }
    }

private:
    const QList<Poppler::FontInfo> m_fonts;
};

} // namespace

QAbstractItemModel* createFontsModel(const QList<Poppler::FontInfo>& fonts)
{
    return new FontsModel(fonts);
}

} // namespace zelmora::Model
