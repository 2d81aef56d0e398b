#pragma once

#include <QDateTime>
#include <QString>

namespace zelmora::Model {

// The file a document was loaded from, as it was just before loading: what is read of the file
// later (further Poppler instances, the count of a page's content) is only read while the file
// still has this size and modification time.
struct PdfSource
{
    QString filePath;
    qint64 size = -1;
    QDateTime lastModified;

    static PdfSource of(const QString& filePath);

    // Whether the file at the path still has the size and modification time it had.
    bool isUnchanged() const;
};

} // namespace zelmora::Model
