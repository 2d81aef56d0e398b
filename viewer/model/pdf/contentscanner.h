#pragma once

#include "viewer/model/pdf/contentcost.h"

#include <cstddef>
#include <functional>
#include <string>

namespace zelmora::Model {

// Reads one content stream as its decoder hands it on, piece by piece, and counts what Poppler
// will run of it: its operators, its bytes and the bytes of the strings that text operators show
// (ContentCost, without the content of the forms it draws). Each XObject that the stream draws is
// told by name, once for each use, and tells what setting it up costs. Follows the content syntax
// as Poppler's parser reads it: comments, literal strings with their nesting and escapes,
// hexadecimal strings, names with their #xx escapes and at most 127 bytes long, dictionaries and
// arrays as operands; the data of an inline image is passed over up to its "EI" without being read.
// Tokens may run across pieces.
//
// Holds no more than one name and a few counters, whatever the stream's size. Not thread-safe.
class ContentScanner
{
public:
    // Returns the operations that the use costs beyond its operator.
    using XObjectUse = std::function<quint64(const std::string& name)>;

    explicit ContentScanner(XObjectUse onXObject);

    void scan(const char* data, std::size_t size);
    // The end of the stream, which ends its last token.
    void finish();

    ContentCost cost() const;

private:
    enum class State {
        Space,
        Comment,
        Word,
        Name,
        NameEscape,
        Literal,
        LiteralEscape,
        LiteralOctal,
        Hex,
        LessThan,
        GreaterThan,
        // The one white-space byte after "ID".
        ImageGap,
        ImageData,
    };

    // False when the byte must be read again in the state that it left.
    bool step(char byte);
    void beginToken(char byte);
    void endWord();
    void endName();
    void onOperator();
    void onImageData(char byte);

    const XObjectUse m_onXObject;
    State m_state = State::Space;

    quint64 m_operators = 0;
    quint64 m_useOperations = 0;
    quint64 m_bytes = 0;
    quint64 m_shownBytes = 0;
    // Bytes of the strings read since the last operator, which a text operator shows.
    quint64 m_pendingStringBytes = 0;

    // The first bytes of the number or keyword being read, and its length.
    char m_word[4] = {};
    std::size_t m_wordLength = 0;

    // The name being read, and the last name read since the last operator.
    std::string m_name;
    std::string m_lastName;
    bool m_hasLastName = false;
    int m_nameEscapeDigits = 0;
    int m_nameEscapeValue = 0;

    int m_literalDepth = 0;
    int m_octalDigits = 0;
    quint64 m_hexDigits = 0;

    bool m_inImageDictionary = false;
    // How much of white space, "E" and "I" the image data has just shown.
    int m_imageEndMatch = 0;
};

} // namespace zelmora::Model
