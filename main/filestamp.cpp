/*
 * Builds a file's stamp from QFileInfo and compares stamps field by field; a missing path gives
 * the default stamp, though a dangling link still counts through isSymLink.
 */
#include "main/filestamp.h"

#include <QFileInfo>

FileStamp FileStamp::of(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    return {true, info.size(), info.lastModified(), info.metadataChangeTime()};
}

bool FileStamp::operator==(const FileStamp& other) const
{
    return exists == other.exists && size == other.size && modified == other.modified
        && changed == other.changed;
}
