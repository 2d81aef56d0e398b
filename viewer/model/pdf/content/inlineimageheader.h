#pragma once

#include <map>
#include <string>

#include <QtGlobal>

namespace zelmora::Model {

// The dictionary of an inline image, between "BI" and "ID", read token by token as a content
// stream's scanner hands it on, and where Poppler then takes the image's data to end. Poppler
// reads as many bytes as the dictionary's size, components and bits call for and then looks for
// the first "EI", whatever stands around it; where the dictionary is unusable, it reads no data
// and looks for "EI" at once. Only data that a filter decodes, or whose colour space is named in
// the resources, ends where "EI" stands between white space and a delimiter.
//
// Holds the few entries it needs, whatever the dictionary. Not thread-safe.
class InlineImageHeader
{
public:
    enum class DataEnd {
        // After dataLength() bytes, at the first "EI".
        AfterLength,
        // At the first "EI".
        FirstEI,
        // At "EI" after white space and before a delimiter or white space.
        SpacedEI,
    };

    void clear();

    // Tokens of the dictionary, at the depth of arrays and dictionaries they stand in, 0 for the
    // image dictionary's own entries.
    void onName(const std::string& name, int depth);
    void onWord(const char* word, std::size_t length, int depth);
    void onString(int depth);
    // An array or a dictionary opened inside `depth`, and one closed back to it.
    void onOpen(bool isArray, int depth);
    void onClose(int depth);

    DataEnd dataEnd() const;
    // Whether the image is a stencil mask, painted in the fill's colour.
    bool isMask() const;
    quint64 dataLength() const;

private:
    struct Value
    {
        enum class Kind { Number, Name, Boolean, Array, Other };
        Kind kind = Kind::Other;
        double number = 0;
        std::string name;
        // An array's elements, and the first of them when it is a name.
        int elements = 0;
    };

    // The value under the full key, else under its abbreviation, as Poppler looks them up.
    const Value* value(const char* key, const char* abbreviation) const;
    void setValue(Value value);
    bool imageSize(quint64& rowBytes, quint64& rows) const;

    std::map<std::string, Value> m_entries;
    std::string m_key;
    bool m_hasKey = false;
    // The array or dictionary being read as the key's value.
    Value m_composite;
};

} // namespace zelmora::Model
