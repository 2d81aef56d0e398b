/*
 * Records a file's absolute path, size and modification time, and compares them with the file as
 * it is now.
 */
#include "viewer/model/pdf/content/pdfsource.h"

#include <QFileInfo>

namespace zelmora::Model {

PdfSource PdfSource::of(const QString& filePath)
{
    const QFileInfo info(filePath);
    return {info.absoluteFilePath(), info.size(), info.lastModified()};
}

bool PdfSource::isUnchanged() const
{
    const PdfSource now = of(filePath);
    return now.size == size && now.lastModified == lastModified;
}

} // namespace zelmora::Model
