#pragma once

#include <limits>

#include <QPainterPath>
#include <QString>

namespace zelmora::Model {

// A link target read from a page or an outline. The three kinds are told apart by `page` and
// `urlOrFileName`:
//   page >= 1, urlOrFileName null      a page of this document (left/top fractions 0..1 or NaN)
//   page >= 1, urlOrFileName not null  a page of another file (left/top NaN)
//   page == -1, urlOrFileName not null a URL or a file to launch
// `boundary` is the clickable area in normalised page coordinates (0..1 of width and height).
struct Link
{
    QPainterPath boundary;
    int page = -1;
    qreal left = std::numeric_limits<qreal>::quiet_NaN();
    qreal top = std::numeric_limits<qreal>::quiet_NaN();
    QString urlOrFileName;
};

} // namespace zelmora::Model
