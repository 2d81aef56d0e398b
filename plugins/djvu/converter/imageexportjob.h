#pragma once

#include <QString>

// Writes the image of every page of one DjVu document into a folder, in the converter process:
// one file a page named "page-0001.png" (bitonal pages, one bit a pixel, and pages with nothing
// to draw, white) or "page-0001.jpg" (colour pages), the number at least four digits wide; a
// positive limit writes that many pages at most. Pages are rendered at their own resolution, in
// parallel on threads of the job's own. Reports over ConverterOutput: Started, ImageWritten and
// PageDone for every page, then Finished or Failed.
//
// Each file is written in workFolder, on the same volume as folder, and moved into folder when
// whole, so that a killed process leaves nothing half-written there.
bool exportDocumentImages(const QString& documentPath, const QString& folder,
                          const QString& workFolder, int limit);

// The file name of page pageIndex (from 0) of a document of pageCount pages.
QString pageImageFileName(int pageIndex, int pageCount, bool bitonal);
