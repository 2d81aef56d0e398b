#pragma once

#include <QString>

namespace zelmora::Fuzz {

// Drives a document view offscreen over the PDF: open, every layout and scale mode, zoom,
// rotation, paging, search, reload, and destruction while pages render. Returns a one-line
// account of what it did, or what failed. GUI thread.
QString exerciseView(const QString& filePath);

} // namespace zelmora::Fuzz
