#pragma once

#include "viewer/model/pdf/content/painttracker.h"
#include "viewer/model/pdf/content/tilingregions.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace zelmora::Model {

// What one content stream paints with patterns, gathered as its scan tells it: the areas painted
// with each pattern it names, and those painted in whatever its caller paints with, each cut to
// the stream's clip (a form's box, a page's media box), beyond which Poppler draws no cell. A
// stream with no clip keeps its areas whole and passes over those that stand for all its clip.
// A plain value.
class StreamPaints
{
public:
    using Pattern = PaintTracker::Pattern;
    using Area = PaintTracker::Area;
    struct Box
    {
        double left = 0;
        double bottom = 0;
        double right = 0;
        double top = 0;
    };
    // An image drawn while the fill was a pattern, which paints with it if it is a mask.
    using MaskUse = std::tuple<std::string, Pattern::Kind, std::string>;

    // Where `areasUnknown`, the areas are not in the clip's space, as a Type 3 glyph's are not in
    // the space of the stream that shows it: each counts for the whole clip.
    explicit StreamPaints(std::optional<Box> clip, bool areasUnknown = false);

    // The box of a /BBox or /MediaBox array of four numbers, in either order.
    static std::optional<Box> boxOf(const double values[4]);

    void onPaint(const Pattern& pattern, const Area& area, bool stroke,
                 const std::string* imageMask);
    // Areas painted `times` over with `pattern`, which were gathered elsewhere and cut there.
    void add(const Pattern& pattern, const TilingRegions& regions, bool stroke, double times);

    // Whether the stream itself painted with a pattern, in its clip.
    bool hasPainted() const { return m_hasPainted; }
    const std::map<std::string, TilingRegions>& named() const { return m_named; }
    const std::map<MaskUse, TilingRegions>& masks() const { return m_masks; }
    const TilingRegions& inheritedFill() const { return m_inheritedFill; }
    const TilingRegions& inheritedStroke() const { return m_inheritedStroke; }

private:
    std::optional<Box> m_clip;
    bool m_areasUnknown = false;
    bool m_hasPainted = false;
    std::map<std::string, TilingRegions> m_named;
    std::map<MaskUse, TilingRegions> m_masks;
    TilingRegions m_inheritedFill;
    TilingRegions m_inheritedStroke;
};

} // namespace zelmora::Model
