#pragma once

#include <QByteArray>
#include <QString>

namespace zelmora::Test {

// Reading and writing whole files from tests, on the calling thread.

// The bytes of the file at path, or "(unreadable)" when it cannot be opened: a missing or
// unreadable file then differs from an empty one and from any bytes a test expects, and a failed
// comparison says what happened.
QByteArray readFile(const QString& path);

// Writes bytes as the whole file at path; false unless every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace zelmora::Test
