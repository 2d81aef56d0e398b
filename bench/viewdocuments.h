#pragma once

#include <QString>
#include <QStringList>

namespace zelmora::Bench {

// The PDF files that the view benchmark measures, in order: the files named, each DjVu file
// among them (".djvu" or ".djv") converted to PDF by the DjVu plug-in first; or, when none is
// named, the R reference manual and gnuplot's manual made a DjVu document of compound pages by
// pdf2djvu and then a PDF by the DjVu plug-in, as a converted book reaches the viewer. What is
// made is kept in `folder` and made again only when its source is newer. Empty, with a message on
// standard error, when one of them cannot be had. Needs a QGuiApplication; main thread only.
QStringList viewDocuments(const QStringList& named, const QString& folder,
                          const QString& pluginPath);

} // namespace zelmora::Bench
