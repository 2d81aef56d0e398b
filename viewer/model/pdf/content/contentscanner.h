#pragma once

#include "viewer/model/pdf/content/contentcost.h"
#include "viewer/model/pdf/content/inlineimageheader.h"
#include "viewer/model/pdf/content/painttracker.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zelmora::Model {

// Reads one content stream as its decoder hands it on, piece by piece, and counts what Poppler
// will run of it: its operators, its bytes and the bytes of the strings that text operators show
// (ContentCost, without the content of the forms it draws). Each XObject that the stream draws, and
// each graphics state it sets, is told by name, once for each use, and tells what setting it up
// costs; so is the font of the text shown, with the bytes shown in it, the font being the one
// last set and restored as Poppler restores its graphics state. Follows the content syntax as
// Poppler's parser reads it: comments, literal strings with their nesting and escapes, hexadecimal
// strings, names with their #xx escapes and at most 127 bytes long, dictionaries and arrays as
// operands, whose keywords are no operators and whose elements Poppler holds until the operator;
// the data of an inline image is passed over up to the "EI" at which Poppler ends it
// (InlineImageHeader), without being read. Tokens may run across pieces. What the stream paints
// with patterns is told through a PaintTracker.
//
// Holds no more than one name and a few counters, whatever the stream's size. Not thread-safe.
class ContentScanner
{
public:
    // What an operator uses by name: an XObject that "Do" draws, a graphics state that "gs" sets,
    // the font in which a text operator shows its bytes (named "" while the stream has set none).
    enum class Resource { XObject, GraphicsState, Font };
    // Returns the operations that the use costs beyond its operator. `amount` is 1 for a use of
    // an XObject or a graphics state, and the bytes shown for a font.
    using ResourceUse
        = std::function<quint64(Resource resource, const std::string& name, quint64 amount)>;

    explicit ContentScanner(ResourceUse onUse,
                            PaintTracker::Pattern::Kind first = PaintTracker::Pattern::Kind::None,
                            PaintTracker::PaintUse onPaint = {});

    void scan(const char* data, std::size_t size);
    // The end of the stream, which ends its last token.
    void finish();

    ContentCost cost() const;
    // The patterns chosen where the scan stands.
    const PaintTracker& paints() const { return m_paints; }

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
    void endString();
    void open(bool isArray);
    void close();
    void onOperator();
    void beginImageData();
    bool onImageData(char byte);
    void holdObject();

    const ResourceUse m_onUse;
    PaintTracker m_paints;
    State m_state = State::Space;

    quint64 m_operators = 0;
    quint64 m_useOperations = 0;
    quint64 m_bytes = 0;
    quint64 m_shownBytes = 0;
    // Bytes of the strings read since the last operator, which a text operator shows.
    quint64 m_pendingStringBytes = 0;
    // Objects held in the arrays and dictionaries read since the last operator, and the most
    // held for one operator.
    quint64 m_held = 0;
    quint64 m_mostHeld = 0;
    // How deep in arrays and dictionaries the scan stands.
    int m_depth = 0;

    // The first bytes of the number or keyword being read, and its length.
    char m_word[32] = {};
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

    // The font set last, and the fonts that "q" saved, as far as they are kept; restorations past
    // them keep the font.
    std::string m_font;
    std::vector<std::string> m_savedFonts;
    quint64 m_unsavedFonts = 0;

    bool m_inImageDictionary = false;
    InlineImageHeader m_image;
    InlineImageHeader::DataEnd m_imageEnd = InlineImageHeader::DataEnd::FirstEI;
    // The image data's bytes still to pass over before its end is looked for.
    quint64 m_imageBytesLeft = 0;
    // How much of white space, "E" and "I" the image data has just shown.
    int m_imageEndMatch = 0;
};

} // namespace zelmora::Model
