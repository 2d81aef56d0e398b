#pragma once

#include <QDateTime>
#include <QString>

// What identifies a file on disk as the one read or written last: whether something is there,
// its size and its modification and status-change times. A link counts as something there even
// when it leads nowhere. Any thread.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QDateTime changed;

    static FileStamp of(const QString& path);

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
