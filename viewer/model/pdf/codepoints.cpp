/*
 * Splits text into one string per code point in a single forward walk.
 */
#include "viewer/model/pdf/codepoints.h"

namespace zelmora::Model {

QStringList splitCodePoints(const QString& text)
{
    QStringList characters;
    characters.reserve(text.size());
    for (qsizetype index = 0; index < text.size();) {
        // A high surrogate at the end, or before a unit that is not a low one, stays alone as one
        // entry.
        const bool pair = text.at(index).isHighSurrogate() && index + 1 < text.size()
            && text.at(index + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        characters.append(text.mid(index, length));
        index += length;
    }
    return characters;
}

} // namespace zelmora::Model
