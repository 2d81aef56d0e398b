/*
 * Encodes paths in the QDataStream form and decodes them as the bytes arrive. readFrom alternates
 * between fillField, which tops up the current field's fixed-size buffer with only the bytes still
 * missing, and takeField, which checks a full field against its bounds and sizes the next one
 * through startField. The count comes first, then a length and a path for each entry, until the
 * count is reached.
 */
#include "main/instancerequest.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

QByteArray InstanceRequest::encode(const QStringList& paths)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(paths.size());
    for (const QString& path : paths)
        stream << path;
    return bytes;
}

InstanceRequest::Status InstanceRequest::readFrom(QIODevice& device)
{
    // Stops when the device runs dry partway through a field, or once the status is settled.
    while (m_status == Incomplete && fillField(device))
        m_status = takeField();
    if (m_status == Damaged)
        m_paths.clear();
    return m_status;
}

bool InstanceRequest::fillField(QIODevice& device)
{
    const qint64 missing = m_fieldBytes.size() - m_filled;
    if (missing > 0) {
        // Asking only for the missing bytes leaves the bytes of anything after the request in the
        // device.
        const qint64 read = device.read(m_fieldBytes.data() + m_filled, missing);
        if (read > 0)
            m_filled += read;
    }
    return m_filled == m_fieldBytes.size();
}

InstanceRequest::Status InstanceRequest::takeField()
{
    switch (m_field) {
    case Field::Count:
        m_count = qFromBigEndian<quint32>(m_fieldBytes.constData());
        if (m_count > maximumPaths)
            return Damaged;
        // An empty request ends here, with no length field to read.
        if (m_count == 0)
            return Complete;
        m_paths.reserve(m_count);
        startField(Field::Length, sizeof(quint32));
        return Incomplete;
    case Field::Length: {
        const quint32 byteLength = qFromBigEndian<quint32>(m_fieldBytes.constData());
        // A null string (all bits set) is never sent, and UTF-16 has no odd lengths.
        if (byteLength % 2 != 0 || byteLength / 2 > maximumPathLength)
            return Damaged;
        // Counts the length prefix too: a 10-unit path adds 4 + 20 = 24 bytes.
        m_requestBytes += sizeof(quint32) + byteLength;
        if (m_requestBytes > maximumBytes)
            return Damaged;
        startField(Field::Path, byteLength);
        return Incomplete;
    }
    case Field::Path: {
        QString path(m_fieldBytes.size() / 2, Qt::Uninitialized);
        // Swaps the big-endian UTF-16 units straight into the preallocated string.
        qFromBigEndian<char16_t>(m_fieldBytes.constData(), path.size(), path.data());
        m_paths.append(path);
        if (quint32(m_paths.size()) == m_count)
            return Complete;
        startField(Field::Length, sizeof(quint32));
        return Incomplete;
    }
    }
    return Damaged;
}

void InstanceRequest::startField(Field field, qint64 size)
{
    m_field = field;
    m_fieldBytes.resize(size);
    m_filled = 0;
}
