#include "viewer/render/pixmapcache.h"

#include "viewer/render/renderparameters.h"
#include "viewer/render/settings.h"

#include <QDataStream>
#include <QIODevice>

namespace zelmora {

QCache<PixmapCacheKey, CachedPixmap>& pixmapCache()
{
    static QCache<PixmapCacheKey, CachedPixmap> cache;
    return cache;
}

void boundPixmapCacheBySettings()
{
    pixmapCache().setMaxCost(Settings::instance()->pageItem().cacheSize());
}

namespace {

// Zooming out divides by the zoom factor that zooming in multiplied by, which lands a unit in the
// last place away from the earlier factor; compared bit for bit, every level on the way back
// would miss the cache and render again. Factors are kept to nine decimals, far below anything
// that changes a pixel; the tile's rectangle, also in the key, tells differently sized renders
// apart.
qint64 quantised(qreal value)
{
    return qRound64(value * 1e9);
}

} // namespace

PixmapCacheKey pixmapCacheKey(const PageItem* pageItem, const RenderParameters& renderParameters,
                              const QRect& rect)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(renderParameters.resolutionX()) << qint32(renderParameters.resolutionY())
           << quantised(renderParameters.devicePixelRatio())
           << quantised(renderParameters.scaleFactor()) << qint32(renderParameters.rotation())
           << qint32(renderParameters.flags().toInt()) << rect;
    return qMakePair(pageItem, bytes);
}

namespace {

// Made during static initialisation like the other process-wide records.
[[maybe_unused]] const auto& s_pixmapCache = pixmapCache();

} // namespace

} // namespace zelmora
