/*
 * Gathers, for one content stream, the areas it paints with patterns as TilingRegions, cut to the
 * stream's clip. onPaint turns each paint into one width-by-height region and files it in one of
 * three places: by image mask, by pattern name, or by fill or stroke for an inherited pattern. add
 * also takes regions that were gathered and cut elsewhere, repeated `times` over. boxOf builds the
 * clip from a four-number array.
 */
#include "viewer/model/pdf/content/streampaints.h"

#include <algorithm>
#include <cmath>

namespace zelmora::Model {

StreamPaints::StreamPaints(std::optional<Box> clip, bool areasUnknown)
    : m_clip(clip)
    , m_areasUnknown(areasUnknown)
{ }

std::optional<StreamPaints::Box> StreamPaints::boxOf(const double values[4])
{
    // If any of the four numbers is not finite, there is no box.
    for (int index = 0; index < 4; ++index) {
        if (!std::isfinite(values[index])) {
            return std::nullopt;
        }
    }
    // Orders the corners, so [10 20 0 5] gives left 0, bottom 5, right 10, top 20.
    return Box {std::min(values[0], values[2]), std::min(values[1], values[3]),
                std::max(values[0], values[2]), std::max(values[1], values[3])};
}

void StreamPaints::onPaint(const Pattern& pattern, const Area& area, bool stroke,
                           const std::string* imageMask)
{
    // Set on every call, including paints dropped below.
    m_hasPainted = true;
    double width = 0;
    double height = 0;
    // Without a clip, an area that stands for the whole clip has no size to count and is dropped.
    if (area.whole || m_areasUnknown) {
        if (!m_clip) {
            return;
        }
        width = m_clip->right - m_clip->left;
        height = m_clip->top - m_clip->bottom;
    } else if (m_clip) {
        // The overlap with the clip: area x 0..50 against clip x 20..100 gives width 30. A zero
        // width or height is still kept.
        width = std::min(area.right, m_clip->right) - std::max(area.left, m_clip->left);
        height = std::min(area.top, m_clip->top) - std::max(area.bottom, m_clip->bottom);
        if (width < 0 || height < 0) {
            // Outside the clip, where Poppler draws no cell.
            return;
        }
    } else {
        width = area.right - area.left;
        height = area.top - area.bottom;
    }
    TilingRegions regions;
    regions.add(width, height);
    // A mask's region is keyed by image and pattern, whether it was stroked or filled.
    if (imageMask != nullptr) {
        m_masks[MaskUse(*imageMask, pattern.kind, pattern.name)].add(regions, 1);
    } else {
        add(pattern, regions, stroke, 1);
    }
}

void StreamPaints::add(const Pattern& pattern, const TilingRegions& regions, bool stroke,
                       double times)
{
    // An empty set adds nothing and creates no map entry.
    if (regions.isEmpty()) {
        return;
    }
    switch (pattern.kind) {
    case Pattern::Kind::Named:
        m_named[pattern.name].add(regions, times);
        break;
    // An inherited pattern is kept apart for stroking and filling.
    case Pattern::Kind::Inherited:
        (stroke ? m_inheritedStroke : m_inheritedFill).add(regions, times);
        break;
    // Painting without a pattern counts nowhere.
    case Pattern::Kind::None:
        break;
    }
}

} // namespace zelmora::Model
