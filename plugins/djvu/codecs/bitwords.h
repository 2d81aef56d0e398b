#pragma once

#include <cstring>

#include <QByteArray>
#include <QtEndian>

// Pieces of bit and byte handling that the page coders and the image writers share: rows of one
// bit a pixel, most significant first, read a machine word at a time, and numbers written
// big-endian as the file formats keep them. Any thread.
namespace BitWords {

// Bytes byte to byte + 7 of a row of rowBytes bytes as one word, the first in the top bits;
// bytes past the row's end read as 0.
inline quint64 rowWord(const unsigned char* row, int rowBytes, int byte)
{
    if (byte + 8 <= rowBytes)
        return qFromBigEndian<quint64>(row + byte);
    unsigned char tail[8] = {};
    std::memcpy(tail, row + byte, std::size_t(rowBytes - byte));
    return qFromBigEndian<quint64>(tail);
}

// The lowest bit of each byte of a word read little-endian, as one byte with the first byte's
// bit at the top: the multiplication moves each into a bit of its own, so that no two carry.
inline unsigned char gatherLowBits(quint64 bytes)
{
    return static_cast<unsigned char>((bytes * 0x8040201008040201ULL) >> 56);
}

inline void appendBigEndian32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace BitWords
