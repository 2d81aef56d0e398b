#pragma once

#include "viewer/model/pdf/content/pdfcontentcosts.h"

#include <QString>

namespace zelmora::Test {

// The count of a page of the PDF file at `path`, as the document makes it before Poppler reads
// the page; an empty count where Poppler cannot load the file.
Model::PdfContentCosts::Count contentCountOf(const QString& path, int index = 0);

} // namespace zelmora::Test
