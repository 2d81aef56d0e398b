/*
 * Gathers an inline image's dictionary from the scanner's tokens into a map of summarised values:
 * at depth 0 names alternate between key and value, and a nested array or dictionary is folded
 * into one value with its element count and first name. dataEnd() judges from the filter, colour
 * space and mask entries how the data ends, and dataLength() gives bytes per row times rows from
 * imageSize(). clear() empties the map and any waiting key before the next image.
 */
#include "viewer/model/pdf/content/inlineimageheader.h"

#include <cstdlib>
#include <limits>

namespace zelmora::Model {

namespace {

// Poppler takes sizes as its integers, and refuses an image past them.
constexpr double maximumSize = double(std::numeric_limits<int>::max());

// Digits, signs and dots in any order pass, so "1-2" passes and strtod reads 1 from it; an empty
// word does not.
bool isNumber(const char* word, std::size_t length)
{
    for (std::size_t index = 0; index < length; ++index) {
        const char byte = word[index];
        if (!((byte >= '0' && byte <= '9') || byte == '.' || byte == '-' || byte == '+')) {
            return false;
        }
    }
    return length > 0;
}

// The components of a colour space given by name, 0 for one Poppler finds in the resources.
int componentsOf(const std::string& name)
{
    if (name == "G" || name == "DeviceGray") {
        return 1;
    }
    if (name == "RGB" || name == "DeviceRGB") {
        return 3;
    }
    if (name == "CMYK" || name == "DeviceCMYK") {
        return 4;
    }
    return 0;
}

} // namespace

void InlineImageHeader::clear()
{
    m_entries.clear();
    m_key.clear();
    m_hasKey = false;
}

void InlineImageHeader::onName(const std::string& name, int depth)
{
    if (depth == 0) {
        // A name is a key when none waits, else its value: "/CS /RGB" stores the name RGB under
        // CS.
        if (!m_hasKey) {
            m_key = name;
            m_hasKey = true;
            return;
        }
        Value value;
        value.kind = Value::Kind::Name;
        value.name = name;
        setValue(value);
    } else if (depth == 1 && m_composite.kind == Value::Kind::Array) {
        if (m_composite.elements++ == 0) {
            m_composite.name = name;
        }
    }
}

void InlineImageHeader::onWord(const char* word, std::size_t length, int depth)
{
    if (depth != 0) {
        if (depth == 1 && m_composite.kind == Value::Kind::Array) {
            ++m_composite.elements;
        }
        return;
    }
    Value value;
    if (isNumber(word, length)) {
        value.kind = Value::Kind::Number;
        value.number = std::strtod(std::string(word, length).c_str(), nullptr);
    } else if (std::string(word, length) == "true") {
        value.kind = Value::Kind::Boolean;
    }
    setValue(value);
}

void InlineImageHeader::onString(int depth)
{
    if (depth == 0) {
        setValue(Value());
    } else if (depth == 1 && m_composite.kind == Value::Kind::Array) {
        ++m_composite.elements;
    }
}

void InlineImageHeader::onOpen(bool isArray, int depth)
{
    if (depth == 0) {
        // A fresh composite for each top-level value; its contents only raise the count until
        // onClose at depth 0 stores it.
        m_composite = Value();
        m_composite.kind = isArray ? Value::Kind::Array : Value::Kind::Other;
    } else if (depth == 1 && m_composite.kind == Value::Kind::Array) {
        ++m_composite.elements;
    }
}

void InlineImageHeader::onClose(int depth)
{
    if (depth == 0) {
        setValue(m_composite);
    }
}

bool InlineImageHeader::isMask() const
{
    const Value* mask = value("ImageMask", "IM");
    return mask != nullptr && mask->kind == Value::Kind::Boolean;
}

InlineImageHeader::DataEnd InlineImageHeader::dataEnd() const
{
    const Value* filter = value("Filter", "F");
    // Any filter but an empty array means filtered data, as "/F /AHx" does; "/F []" counts as
    // unfiltered.
    if (filter != nullptr && !(filter->kind == Value::Kind::Array && filter->elements == 0)) {
        return DataEnd::SpacedEI;
    }
    quint64 rowBytes = 0;
    quint64 rows = 0;
    const Value* space = value("ColorSpace", "CS");
    const bool mask = isMask();
    // A name outside the device spaces is one Poppler resolves from the resources.
    if (!mask && space != nullptr && space->kind == Value::Kind::Name
        && componentsOf(space->name) == 0) {
        return DataEnd::SpacedEI;
    }
    // Indexed arrays go on, counting one component per sample; any other array space ends at
    // spaced EI.
    if (!mask && space != nullptr && space->kind == Value::Kind::Array && space->name != "I"
        && space->name != "Indexed") {
        return DataEnd::SpacedEI;
    }
    return imageSize(rowBytes, rows) ? DataEnd::AfterLength : DataEnd::FirstEI;
}

quint64 InlineImageHeader::dataLength() const
{
    quint64 rowBytes = 0;
    quint64 rows = 0;
    return imageSize(rowBytes, rows) ? rowBytes * rows : 0;
}

const InlineImageHeader::Value* InlineImageHeader::value(const char* key,
                                                         const char* abbreviation) const
{
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        found = m_entries.find(abbreviation);
    }
    return found != m_entries.end() ? &found->second : nullptr;
}

void InlineImageHeader::setValue(Value value)
{
    // A value with no key waiting is dropped; a repeated key replaces its earlier value.
    if (m_hasKey) {
        m_entries[m_key] = std::move(value);
        m_hasKey = false;
    }
}

// False where Poppler finds the dictionary unusable and reads none of the data.
bool InlineImageHeader::imageSize(quint64& rowBytes, quint64& rows) const
{
    const Value* width = value("Width", "W");
    const Value* height = value("Height", "H");
    // Width and height must be numbers from 1 to the largest int.
    if (width == nullptr || height == nullptr || width->kind != Value::Kind::Number
        || height->kind != Value::Kind::Number || width->number < 1 || height->number < 1
        || width->number > maximumSize || height->number > maximumSize) {
        return false;
    }
    const Value* bitsValue = value("BitsPerComponent", "BPC");
    int components = 1;
    int bits = 1;
    if (!isMask()) {
        const Value* space = value("ColorSpace", "CS");
        if (space == nullptr || bitsValue == nullptr || bitsValue->kind != Value::Kind::Number) {
            return false;
        }
        components = space->kind == Value::Kind::Name ? componentsOf(space->name) : 1;
        // Truncates, so a BitsPerComponent of 8.5 passes as 8.
        bits = int(bitsValue->number);
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
            return false;
        }
    } else if (bitsValue != nullptr
               && (bitsValue->kind != Value::Kind::Number || int(bitsValue->number) != 1)) {
        return false;
    }
    const quint64 columns = quint64(width->number);
    rows = quint64(height->number);
    // Rounds each row up to whole bytes: width 10 in DeviceRGB at 8 bits gives (240 + 7) / 8 = 30;
    // a 1-bit mask of width 10 gives 2.
    rowBytes = (columns * quint64(components) * quint64(bits) + 7) / 8;
    return true;
}

} // namespace zelmora::Model
