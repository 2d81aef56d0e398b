#pragma once

class QSettings;

namespace zelmora {

// Reads "pageItem/cacheSize" in KiB. The text is a number with the unit "M" (MiB) or "K" (KiB),
// upper case only, or a bare number of bytes; surrounding blanks are ignored. Text that is not
// a number gives defaultCacheSize, rounded down to whole MiB when the unit is "M". Numbers
// beyond the range of int KiB saturate rather than wrap, so that a very large setting still
// means a very large cache instead of a negative one.
int readCacheSize(const QSettings& settings, int defaultCacheSize);

} // namespace zelmora
