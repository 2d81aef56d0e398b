#pragma once

#include <QtGlobal>

namespace zelmora::Model {

// The bounding boxes of the areas that a content stream paints with a tiling pattern, in the
// stream's own space (where the pattern's matrix maps to), kept as the sums of their sides'
// powers up to two: enough to count, for any pattern, the cells that Poppler draws over them
// all, however many there are. A plain value.
struct TilingRegions
{
    double count = 0;
    double widths = 0;
    double heights = 0;
    double widthSquares = 0;
    double areas = 0;
    double heightSquares = 0;

    void add(double width, double height)
    {
        count += 1;
        widths += width;
        heights += height;
        widthSquares += width * width;
        areas += width * height;
        heightSquares += height * height;
    }
    void add(const TilingRegions& other, double times)
    {
        count += other.count * times;
        widths += other.widths * times;
        heights += other.heights * times;
        widthSquares += other.widthSquares * times;
        areas += other.areas * times;
        heightSquares += other.heightSquares * times;
    }
    bool isEmpty() const { return count == 0; }
};

// A tiling pattern as Poppler repeats it over a painted area: it maps the area's bounding box
// into the pattern's space, takes that box's bounding box, and draws every cell whose box meets
// it, one step apart. A plain value.
class TilingCell
{
public:
    // `matrix` maps the pattern's space to the stream's, as [a b c d e f]; `box` is the pattern's
    // /BBox.
    TilingCell(const double matrix[6], double xStep, double yStep, const double box[4]);

    // The cells that Poppler draws over `regions`, at most; saturated.
    quint64 cellsOver(const TilingRegions& regions) const;

private:
    // The stream's space mapped into the pattern's, without the translation, divided by the steps.
    double m_across = 0;
    double m_acrossFromHeight = 0;
    double m_upFromWidth = 0;
    double m_up = 0;
    // The cells a box of no size meets along each side: the pattern's box over the step, and one
    // more at each end for Poppler's rounding outwards.
    double m_spareAcross = 0;
    double m_spareUp = 0;
    // Poppler draws nothing of a pattern whose steps are 0 or whose matrix has no inverse.
    bool m_drawsNothing = false;
    // Steps or a matrix that are not numbers leave Poppler's count of cells undefined.
    bool m_isUndefined = false;
};

} // namespace zelmora::Model
