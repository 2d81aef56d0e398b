#include "main/instancerequest.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

// Reads one length-prefixed path inside the caller's transaction.
// Reads one length-prefixed path inside the caller's transaction; requestBytes counts the bytes
// of the request so far.
InstanceRequest::Status readPath(QDataStream& stream, QString& path, qint64& requestBytes)
{
    quint32 byteLength = 0;
    stream >> byteLength;
    if (stream.status() != QDataStream::Ok)
        return InstanceRequest::Incomplete;
    // A null string (all bits set) is never sent, and UTF-16 has no odd lengths.
    if (byteLength % 2 != 0 || byteLength / 2 > InstanceRequest::maximumPathLength)
        return InstanceRequest::Damaged;
    requestBytes += sizeof(quint32) + byteLength;
    if (requestBytes > InstanceRequest::maximumBytes)
        return InstanceRequest::Damaged;

    QByteArray bytes(byteLength, Qt::Uninitialized);
    if (stream.readRawData(bytes.data(), bytes.size()) != bytes.size())
        return InstanceRequest::Incomplete;

    path.resize(bytes.size() / 2);
    qFromBigEndian<char16_t>(bytes.constData(), path.size(), path.data());
    return InstanceRequest::Complete;
}

} // namespace

QByteArray InstanceRequest::encode(const QStringList& paths)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(paths.size());
    for (const QString& path : paths)
        stream << path;
    return bytes;
}

InstanceRequest::Status InstanceRequest::read(QIODevice& device, QStringList& paths)
{
    paths.clear();
    QDataStream stream(&device);
    stream.startTransaction();

    Status status = Complete;
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        status = Incomplete;
    else if (count > maximumPaths)
        status = Damaged;

    qint64 requestBytes = sizeof(quint32);
    QStringList read;
    for (quint32 index = 0; status == Complete && index < count; ++index) {
        QString path;
        status = readPath(stream, path, requestBytes);
        read.append(path);
    }

    // The bytes of an unfinished request wait in the device; once they exceed any request that
    // could be complete, the rest can only be damage.
    if (status == Incomplete && device.bytesAvailable() > maximumBytes)
        status = Damaged;

    if (status == Complete) {
        stream.commitTransaction();
        paths = read;
    } else {
        stream.rollbackTransaction();
    }
    return status;
}
