#pragma once

#include <QByteArray>

// Data compressed as a zlib stream at zlib's level (0 to 9), as a PDF's /FlateDecode stream and
// a PNG file's image data hold it.
QByteArray flate(const QByteArray& data, int level);
