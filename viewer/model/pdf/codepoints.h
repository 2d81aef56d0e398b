#pragma once

#include <QString>
#include <QStringList>

namespace zelmora::Model {

// `text` cut into its characters (code points): a surrogate pair is one character of two units;
// a surrogate without its partner is kept as a character of its own.
QStringList splitCodePoints(const QString& text);

} // namespace zelmora::Model
