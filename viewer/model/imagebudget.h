#pragma once

#include <cmath>

#include <QSizeF>
#include <QtGlobal>

namespace zelmora::Model {

// The most pixels that any one page image may hold, whoever asks for it: the page items tile
// above it, and printing, export and thumbnails render in parts or at a lower resolution. At four
// bytes a pixel one image stays at 64 MiB.
constexpr qint64 maximumImagePixels = qint64(1) << 24;

// The longest side in pixels that a page image may have at all, whatever its area: beyond it a
// QImage cannot hold the image, and the renderer aborts the process when it cannot allocate it.
constexpr qint64 maximumImageDimension = 32767;

// The longest side in device pixels of an image within the budget that is square.
constexpr int maximumImageSide = 4096;

// Pages report sizes within these extents in points, whatever their boxes say: an empty or
// inverted box would give a page without area, and an enormous one coordinates beyond what the
// views can lay out. The upper one is some 350 metres.
constexpr qreal minimumPageExtent = 1.0;
constexpr qreal maximumPageExtent = 1.0e6;

inline QSizeF boundedPageSize(const QSizeF& size)
{
    return QSizeF(qBound(minimumPageExtent, size.width(), maximumPageExtent),
                  qBound(minimumPageExtent, size.height(), maximumPageExtent));
}

// The factor, at most 1, that brings an image of `pixels` within the budget of one image.
inline qreal imageBudgetScale(const QSizeF& pixels)
{
    const qreal area = pixels.width() * pixels.height();
    return area > qreal(maximumImagePixels) ? std::sqrt(qreal(maximumImagePixels) / area) : 1.0;
}

} // namespace zelmora::Model
