#pragma once

#include <QString>

// Copies source to target so that a file already at the target is replaced only by a complete
// copy: the bytes go to a temporary file beside the target, which is renamed over it at the end.
// A failed copy leaves the target as it was. A target that is the source itself, reached by any
// path, is left untouched and counts as copied. On failure, errorString (when given) says why.
// Any thread; blocks while it copies.
bool copyFileReplacing(const QString& source, const QString& target,
                       QString* errorString = nullptr);
