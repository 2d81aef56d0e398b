#pragma once

#include <QByteArray>
#include <QStringList>

namespace zelmora::Test {

// The single-instance request spelt out byte by byte, apart from the program's own encoder, so
// that tests compare the program's bytes with the wire format itself.

inline QByteArray bigEndian32(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// A path: its byte length, then its UTF-16 code units, each high byte first.
inline QByteArray encodedPath(const QString& path)
{
    QByteArray bytes = bigEndian32(quint32(path.size() * 2));
    for (const QChar unit : path) {
        bytes.append(char(unit.unicode() >> 8));
        bytes.append(char(unit.unicode() & 0xff));
    }
    return bytes;
}

inline QByteArray requestBytes(const QStringList& paths)
{
    QByteArray bytes = bigEndian32(quint32(paths.size()));
    for (const QString& path : paths)
        bytes += encodedPath(path);
    return bytes;
}

} // namespace zelmora::Test
