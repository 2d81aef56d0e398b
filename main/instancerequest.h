#pragma once

#include <QByteArray>
#include <QStringList>

class QIODevice;

// The one message a later start sends to the running instance: a 32-bit big-endian count, then
// that many paths, each a 32-bit big-endian byte length followed by the path in big-endian UTF-16
// (the encoding of QDataStream). There is no header, terminator or reply.
//
// Reading is transactional: a request that has not fully arrived leaves the device untouched, so
// a later read sees it whole. The count and the lengths are bounded before anything is allocated,
// so a damaged or hostile request can neither exhaust memory nor be mistaken for paths.
class InstanceRequest
{
public:
    enum Status { Incomplete, Complete, Damaged };

    // At most this many paths, each of at most this many UTF-16 units (the longest path Windows
    // accepts), in a request of at most this many bytes.
    static constexpr quint32 maximumPaths = 32768;
    static constexpr quint32 maximumPathLength = 32767;
    static constexpr qint64 maximumBytes = 4 * 1024 * 1024;

    static QByteArray encode(const QStringList& paths);

    // Reads one request from device. Complete consumes its bytes and fills paths; Incomplete
    // consumes nothing; Damaged consumes nothing and leaves paths empty.
    static Status read(QIODevice& device, QStringList& paths);
};
