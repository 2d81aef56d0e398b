#pragma once

#include <QByteArray>
#include <QStringList>

class QIODevice;

// The one message a later start sends to the running instance: a 32-bit big-endian count, then
// that many paths, each a 32-bit big-endian byte length followed by the path in big-endian UTF-16
// (the encoding of QDataStream). There is no header, terminator or reply.
//
// An object reads one request as its bytes arrive: each call takes what the device holds of the
// request and keeps it, so a request fed slowly is still read byte by byte only once, and the
// bytes after the request stay in the device. The count and the lengths are bounded before
// anything is allocated, so a damaged or hostile request can neither exhaust memory nor be
// mistaken for paths. Used on one thread at a time.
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

    // Takes from device what has arrived of this request, and nothing beyond it. Once Complete or
    // Damaged, the status stays and nothing more is read.
    Status readFrom(QIODevice& device);

    bool isComplete() const { return m_status == Complete; }
    // The paths of a complete request; empty before, and for a damaged one.
    QStringList paths() const { return m_status == Complete ? m_paths : QStringList(); }

private:
    enum class Field { Count, Length, Path };

    // True once the current field has all its bytes.
    bool fillField(QIODevice& device);
    // The status after the current field, which has all its bytes; starts the next field.
    Status takeField();
    void startField(Field field, qint64 size);

    Status m_status = Incomplete;
    Field m_field = Field::Count;
    QByteArray m_fieldBytes = QByteArray(sizeof(quint32), Qt::Uninitialized);
    qint64 m_filled = 0;
    quint32 m_count = 0;
    qint64 m_requestBytes = sizeof(quint32);
    QStringList m_paths;
};
