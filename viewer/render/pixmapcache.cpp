#include "pixmapcache.h"

#include "renderparameters.h"

#include <QDataStream>
#include <QIODevice>

namespace zelmora {

QCache<PixmapCacheKey, CachedPixmap>& pixmapCache()
{
    static QCache<PixmapCacheKey, CachedPixmap> cache;
    return cache;
}

PixmapCacheKey pixmapCacheKey(const PageItem* pageItem, const RenderParameters& renderParameters,
                              const QRect& rect)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(renderParameters.resolutionX()) << qint32(renderParameters.resolutionY())
           << double(renderParameters.devicePixelRatio()) << double(renderParameters.scaleFactor())
           << qint32(renderParameters.rotation()) << qint32(renderParameters.flags().toInt())
           << rect;
    return qMakePair(pageItem, bytes);
}

namespace {

// Made during static initialisation like the other process-wide records.
[[maybe_unused]] const auto& s_pixmapCache = pixmapCache();

} // namespace

} // namespace zelmora
