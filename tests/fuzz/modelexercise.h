#pragma once

#include <QString>

namespace zelmora::Fuzz {

// Opens the PDF through the document model and reads everything the model offers: pages, sizes,
// labels, outline, properties, fonts, links, annotations, form fields, text and search, and
// renders every page at a modest resolution. Returns a one-line account of what it read, or
// what failed. GUI thread; the model's own workers run as they would in the viewer.
QString exerciseModel(const QString& filePath);

} // namespace zelmora::Fuzz
