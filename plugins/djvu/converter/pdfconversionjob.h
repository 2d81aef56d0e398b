#pragma once

#include <QString>

// Converts one DjVu document to a PDF file at target, in the converter process, reporting over
// ConverterOutput: Started, PageDone for every page, PageDamaged once for each page that does
// not decode (it becomes a blank page of its size, or US Letter when even that is unknown), then
// Finished with the target or Failed. The document is refused only when no page decodes.
//
// Runs on the process's main thread; the pages are converted on threads of its own.
bool convertDocumentToPdf(const QString& documentPath, const QString& target);
