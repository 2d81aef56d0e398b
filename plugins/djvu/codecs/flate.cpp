#include "plugins/djvu/codecs/flate.h"

QByteArray flate(const QByteArray& data, int level)
{
    // qCompress puts the length in four bytes before the zlib data.
    return qCompress(data, level).mid(4);
}
