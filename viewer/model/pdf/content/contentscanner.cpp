/*
 * Runs a byte-at-a-time state machine over content: scan hands each byte to step, which reads a
 * byte again when a token ends on it, so tokens may run across pieces. Finished words go to
 * endWord, which sends numbers and other operands to the PaintTracker and anything else to
 * onOperator; names, strings and brackets count held objects and, between BI and ID, feed the
 * InlineImageHeader. onOperator counts the operator, charges text, XObject and graphics-state uses
 * through the callback, follows the font across q and Q, and clears the per-operator state. After
 * ID, onImageData passes over the image bytes up to the end the header chose. finish must follow
 * the last piece so that a pending word or name is ended before cost is read.
 */
#include "viewer/model/pdf/content/contentscanner.h"

#include <cstring>
#include <utility>

namespace zelmora::Model {

namespace {

// Poppler keeps the first 127 bytes of a longer name.
constexpr std::size_t maximumNameLength = 127;
// How many fonts saved by "q" are kept.
constexpr std::size_t maximumSavedFonts = 1024;

bool isWhite(char byte)
{
    return byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t' || byte == '\f'
        || byte == '\0';
}

bool isDelimiter(char byte)
{
    return byte == '(' || byte == ')' || byte == '<' || byte == '>' || byte == '[' || byte == ']'
        || byte == '{' || byte == '}' || byte == '/' || byte == '%';
}

bool isRegular(char byte)
{
    return !isWhite(byte) && !isDelimiter(byte);
}

// Returns -1 for a byte that is not a hex digit, which ends a name escape or is passed over inside
// a hex string.
int hexValue(char byte)
{
    if (byte >= '0' && byte <= '9') {
        return byte - '0';
    }
    if (byte >= 'a' && byte <= 'f') {
        return byte - 'a' + 10;
    }
    if (byte >= 'A' && byte <= 'F') {
        return byte - 'A' + 10;
    }
    return -1;
}

} // namespace

ContentScanner::ContentScanner(ResourceUse onUse, PaintTracker::Pattern::Kind first,
                               PaintTracker::PaintUse onPaint)
    : m_onUse(std::move(onUse))
    , m_paints(first, std::move(onPaint))
{ }

void ContentScanner::scan(const char* data, std::size_t size)
{
    // Every byte counts toward the cost, comments and image data included.
    m_bytes += size;
    for (std::size_t index = 0; index < size; ++index) {
        const char byte = data[index];
        // Each false moves to a state that takes the byte further, so this loop ends after at most
        // three passes, as in NameEscape to Name to Space.
        while (!step(byte)) { }
    }
}

void ContentScanner::finish()
{
    // A string, comment or image data left open is dropped; only a pending word or name is ended.
    switch (m_state) {
    case State::Word:
        endWord();
        break;
    case State::Name:
    case State::NameEscape:
        endName();
        break;
    default:
        break;
    }
    m_state = State::Space;
}

ContentCost ContentScanner::cost() const
{
    ContentCost cost;
    // Example: 1,000 operators, 96 operations for uses and 32,000 bytes give 1,000 + 96 + 2,000 =
    // 3,096 operations.
    cost.operations = m_operators + m_useOperations + m_bytes / ContentCost::bytesPerOperation;
    cost.shownBytes = m_shownBytes;
    // m_held still holds the objects read since the last operator when the stream ends without
    // one.
    cost.heldObjects = qMax(m_mostHeld, m_held);
    return cost;
}

bool ContentScanner::step(char byte)
{
    switch (m_state) {
    case State::Space:
        beginToken(byte);
        return true;
    case State::Comment:
        if (byte == '\n' || byte == '\r') {
            m_state = State::Space;
        }
        return true;
    case State::Word:
        if (!isRegular(byte)) {
            endWord();
            return false;
        }
        // Bytes past the 32 kept still count in m_wordLength, so a long word never matches a short
        // keyword.
        if (m_wordLength < sizeof(m_word)) {
            m_word[m_wordLength] = byte;
        }
        ++m_wordLength;
        return true;
    case State::Name:
        if (!isRegular(byte)) {
            endName();
            return false;
        }
        if (byte == '#') {
            m_state = State::NameEscape;
            m_nameEscapeDigits = 0;
            m_nameEscapeValue = 0;
        } else if (m_name.size() < maximumNameLength) {
            m_name.push_back(byte);
        }
        return true;
    case State::NameEscape: {
        const int digit = hexValue(byte);
        // Example: /A#zz reads as the name A#zz, the first z being read again in State::Name.
        if (digit < 0) {
            // Not an escape after all: the '#' stays, as in Poppler.
            if (m_name.size() < maximumNameLength) {
                m_name.push_back('#');
            }
            m_state = State::Name;
            return false;
        }
        m_nameEscapeValue = m_nameEscapeValue * 16 + digit;
        // Example: #41 adds one byte of value 65 once its second digit is read.
        if (++m_nameEscapeDigits == 2) {
            if (m_name.size() < maximumNameLength) {
                m_name.push_back(char(m_nameEscapeValue));
            }
            m_state = State::Name;
        }
        return true;
    }
    case State::Literal:
        if (byte == '\\') {
            m_state = State::LiteralEscape;
            return true;
        }
        // Balanced parentheses are part of the string.
        if (byte == '(') {
            ++m_literalDepth;
        } else if (byte == ')') {
            --m_literalDepth;
        }
        // Example: (a(b)c) counts five pending bytes, a, both inner parentheses, b and c, and ends
        // at the last parenthesis.
        if (m_literalDepth == 0) {
            endString();
        } else {
            ++m_pendingStringBytes;
        }
        return true;
    case State::LiteralEscape:
        // An escaped line end continues the line and stands for nothing; every other escape
        // stands for one byte, an octal one for up to three digits.
        if (byte >= '0' && byte <= '7') {
            // An octal escape counts its one byte here, at its first digit; its further digits add
            // none.
            m_octalDigits = 1;
            m_state = State::LiteralOctal;
        } else {
            m_state = State::Literal;
        }
        m_pendingStringBytes += byte != '\r' && byte != '\n' ? 1 : 0;
        return true;
    case State::LiteralOctal:
        // A fourth digit, or any other byte, ends the escape and is read again as a plain string
        // byte.
        if (byte >= '0' && byte <= '7' && m_octalDigits < 3) {
            ++m_octalDigits;
            return true;
        }
        m_state = State::Literal;
        return false;
    case State::Hex:
        if (byte == '>') {
            // An odd count is padded: five digits give three bytes.
            m_pendingStringBytes += (m_hexDigits + 1) / 2;
            endString();
        } else if (hexValue(byte) >= 0) {
            // White space and other bytes that are not hex digits are passed over.
            ++m_hexDigits;
        }
        return true;
    case State::LessThan:
        if (byte == '<') {
            m_state = State::Space;
            open(false);
            return true;
        }
        // Any byte but a second '<' is the first of a hex string and is read again in State::Hex.
        m_hexDigits = 0;
        m_state = State::Hex;
        return false;
    case State::GreaterThan:
        // ">>" ends a dictionary; a lone '>' is passed over.
        m_state = State::Space;
        if (byte == '>') {
            close();
            return true;
        }
        return false;
    case State::ImageGap:
        // The byte after ID is taken whatever it is, so the data begins with the next byte.
        beginImageData();
        return true;
    case State::ImageData:
        return onImageData(byte);
    }
    return true;
}

void ContentScanner::beginToken(char byte)
{
    if (isWhite(byte)) {
        return;
    }
    switch (byte) {
    case '%':
        m_state = State::Comment;
        break;
    case '/':
        m_name.clear();
        m_state = State::Name;
        break;
    case '(':
        m_literalDepth = 1;
        m_state = State::Literal;
        break;
    case '<':
        m_state = State::LessThan;
        break;
    case '>':
        m_state = State::GreaterThan;
        break;
    case '[':
        open(true);
        break;
    case ']':
        close();
        break;
    case '{':
    case '}':
    case ')':
        break;
    default:
        // Numbers and keywords alike start here; endWord tells them apart.
        m_word[0] = byte;
        m_wordLength = 1;
        m_state = State::Word;
        break;
    }
}

void ContentScanner::endWord()
{
    m_state = State::Space;
    const char first = m_word[0];
    // A word counts as a number by its first byte alone.
    const bool number
        = (first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.';
    const auto is = [this](const char* keyword) {
        const std::size_t length = std::strlen(keyword);
        return m_wordLength == length
            && std::memcmp(m_word, keyword, qMin(length, sizeof(m_word))) == 0;
    };
    const bool isOperand = number || is("true") || is("false") || is("null");
    // Inside BI, every word but a top-level ID goes to the header, and a top-level one counts as
    // held, since the whole dictionary is held.
    if (m_inImageDictionary && !(m_depth == 0 && is("ID"))) {
        m_image.onWord(m_word, qMin(m_wordLength, sizeof(m_word)), m_depth);
        if (m_depth == 0) {
            holdObject();
        }
    }
    // At depth zero, numbers go to the PaintTracker with at most their first 32 bytes, true, false
    // and null count as other operands, and any other word is an operator.
    if (m_depth > 0) {
        // Inside an array or a dictionary, a keyword is one more object of the operand.
        holdObject();
    } else if (number) {
        static_assert(sizeof(m_word) >= PaintTracker::numberBytes);
        m_paints.onNumber(m_word, qMin(m_wordLength, sizeof(m_word)));
    } else if (isOperand) {
        m_paints.onOtherOperand();
    } else {
        onOperator();
    }
}

void ContentScanner::endName()
{
    m_state = State::Space;
    if (m_inImageDictionary) {
        m_image.onName(m_name, m_depth);
    }
    holdObject();
    if (m_depth > 0) {
        return;
    }
    // A name at depth zero becomes the operand that Tf, Do and gs use; a later name replaces it.
    m_lastName = m_name;
    m_hasLastName = true;
    m_paints.onOtherOperand();
}

void ContentScanner::endString()
{
    m_state = State::Space;
    if (m_inImageDictionary) {
        m_image.onString(m_depth);
    }
    holdObject();
    // Only a top-level string is one operand; strings inside an array count as held objects, but
    // their bytes still stay pending, so a TJ array's strings are all charged.
    if (m_depth == 0) {
        m_paints.onOtherOperand();
    }
}

void ContentScanner::open(bool isArray)
{
    if (m_inImageDictionary) {
        m_image.onOpen(isArray, m_depth);
    }
    // A nested array or dictionary counts as a held object of its container; at top level the
    // whole is one operand to the PaintTracker.
    holdObject();
    if (m_depth == 0) {
        m_paints.onOtherOperand();
    }
    ++m_depth;
}

// A closing bracket outside any array or dictionary is passed over, as Poppler passes over an
// unknown operator.
void ContentScanner::close()
{
    if (m_depth == 0) {
        return;
    }
    --m_depth;
    if (m_inImageDictionary) {
        m_image.onClose(m_depth);
    }
}

// Poppler holds the objects of arrays and dictionaries, the image's dictionary among them, until
// their operator.
void ContentScanner::holdObject()
{
    // Objects at depth zero outside an image dictionary are plain operands, not held.
    if (m_depth > 0 || m_inImageDictionary) {
        ++m_held;
    }
}

void ContentScanner::onOperator()
{
    const auto is = [this](const char* keyword) {
        return m_wordLength == std::strlen(keyword)
            && std::memcmp(m_word, keyword, m_wordLength) == 0;
    };
    if (m_inImageDictionary && is("ID")) {
        // The image's data follows, after one byte: the image counts as the one operator "BI".
        m_state = State::ImageGap;
    } else {
        ++m_operators;
        m_paints.onOperator(m_word, m_wordLength, m_hasLastName ? &m_lastName : nullptr);
        // Text bytes are charged to the font set last, and the callback's answer is added to the
        // operations.
        if (is("Tj") || is("TJ") || is("'") || is("\"")) {
            m_shownBytes += m_pendingStringBytes;
            if (m_pendingStringBytes > 0 && m_onUse) {
                m_useOperations += m_onUse(Resource::Font, m_font, m_pendingStringBytes);
            }
        } else if (is("Tf") && m_hasLastName) {
            m_font = m_lastName;
        } else if (is("q")) {
            // Levels beyond the 1024 kept are only counted, and their Q operators are used up
            // first, before any saved font returns.
            if (m_savedFonts.size() < maximumSavedFonts) {
                m_savedFonts.push_back(m_font);
            } else {
                ++m_unsavedFonts;
            }
        } else if (is("Q")) {
            if (m_unsavedFonts > 0) {
                --m_unsavedFonts;
            } else if (!m_savedFonts.empty()) {
                m_font = std::move(m_savedFonts.back());
                m_savedFonts.pop_back();
            }
        } else if (is("Do") && m_hasLastName && m_onUse) {
            m_useOperations += m_onUse(Resource::XObject, m_lastName, 1);
        } else if (is("gs") && m_hasLastName && m_onUse) {
            m_useOperations += m_onUse(Resource::GraphicsState, m_lastName, 1);
        } else if (is("BI")) {
            m_inImageDictionary = true;
            m_image.clear();
        }
    }
    // Every operator, ID included, clears the pending string bytes, the last name and the held
    // count, after keeping the most held.
    m_pendingStringBytes = 0;
    m_hasLastName = false;
    m_mostHeld = qMax(m_mostHeld, m_held);
    m_held = 0;
}

void ContentScanner::beginImageData()
{
    // The image's dictionary ends here; m_image now decides how its data ends.
    m_inImageDictionary = false;
    m_paints.onInlineImage(m_image.isMask());
    m_imageEnd = m_image.dataEnd();
    // Only an AfterLength end has a known length to pass over before EI is looked for.
    m_imageBytesLeft
        = m_imageEnd == InlineImageHeader::DataEnd::AfterLength ? m_image.dataLength() : 0;
    m_imageEndMatch = 0;
    m_state = State::ImageData;
}

// False when the byte ends the data without being part of it.
bool ContentScanner::onImageData(char byte)
{
    if (m_imageBytesLeft > 0) {
        --m_imageBytesLeft;
        return true;
    }
    if (m_imageEnd == InlineImageHeader::DataEnd::SpacedEI) {
        if (m_imageEndMatch == 3 && !isRegular(byte)) {
            m_state = State::Space;
            return false;
        }
        if (isWhite(byte)) {
            m_imageEndMatch = 1;
        } else if ((m_imageEndMatch == 1 && byte == 'E') || (m_imageEndMatch == 2 && byte == 'I')) {
            ++m_imageEndMatch;
        } else {
            m_imageEndMatch = 0;
        }
        return true;
    }
    // Poppler takes the first "EI" after the data it read, and reads on right after it.
    if (m_imageEndMatch == 1 && byte == 'I') {
        m_state = State::Space;
    } else {
        m_imageEndMatch = byte == 'E' ? 1 : 0;
    }
    return true;
}

} // namespace zelmora::Model
