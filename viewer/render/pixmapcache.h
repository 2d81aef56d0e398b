#pragma once

#include <QByteArray>
#include <QCache>
#include <QPair>
#include <QPixmap>
#include <QRectF>

namespace zelmora {

class PageItem;
class RenderParameters;

// A finished tile image with the crop rectangle learned from it (fractions of the tile, null
// unless margins were trimmed).
struct CachedPixmap
{
    QPixmap pixmap;
    QRectF cropRect;
};

// The page item and an exact encoding of its render parameters and the tile's rectangle.
using PixmapCacheKey = QPair<const PageItem*, QByteArray>;

// The process-wide cache of tile pixmaps, bounded by cost in KiB. GUI thread only.
QCache<PixmapCacheKey, CachedPixmap>& pixmapCache();

// Sets the cache's bound from the cache size setting, evicting at once what no longer fits.
void boundPixmapCacheBySettings();

// Compares resolutions, rotation, flags and the rectangle exactly, and the device pixel ratio and
// scale factor to nine decimals.
PixmapCacheKey pixmapCacheKey(const PageItem* pageItem, const RenderParameters& renderParameters,
                              const QRect& rect);

} // namespace zelmora
