/*
 * Turns the resource dictionaries of pages and forms into cached tables and resolves names in them
 * one at a time. tableOf() finds or makes the table for a dictionary under a given parent, and
 * entryOf() reads one name from one table and keeps the answer, found or not. find() and
 * patternOf() walk from a table up its chain of parents to the first table that names it. Each
 * name read from a table for the first time calls onObjectRead before the dictionary is touched.
 */
#include "viewer/model/pdf/content/resourcetables.h"

#include <utility>

namespace zelmora::Model {

namespace {

// The pattern as Poppler repeats it, if it is a tiling pattern it can draw.
std::optional<TilingCell> tilingCellOf(QPDFObjectHandle pattern)
{
    // Only streams qualify, so shading patterns, which are dictionaries, have no cell.
    if (!pattern.isStream()) {
        return std::nullopt;
    }
    QPDFObjectHandle dictionary = pattern.getDict();
    QPDFObjectHandle type = dictionary.getKey("/PatternType");
    QPDFObjectHandle xStep = dictionary.getKey("/XStep");
    QPDFObjectHandle yStep = dictionary.getKey("/YStep");
    const std::optional<StreamPaints::Box> box = boxOfArray(dictionary.getKey("/BBox"));
    // PatternType 1 is a tiling pattern; it also needs numeric steps and a /BBox of four numbers.
    if (!type.isInteger() || type.getIntValue() != 1 || !xStep.isNumber() || !yStep.isNumber()
        || !box) {
        return std::nullopt;
    }
    // The default is the identity. A /Matrix of the wrong length is ignored whole, while a
    // non-numeric item keeps the identity value in its slot: [2 0 0 x 0 0] gives {2, 0, 0, 1, 0,
    // 0}.
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    QPDFObjectHandle given = dictionary.getKey("/Matrix");
    if (given.isArray() && given.getArrayNItems() == 6) {
        for (int index = 0; index < 6; ++index) {
            QPDFObjectHandle item = given.getArrayItem(index);
            if (item.isNumber()) {
                matrix[index] = item.getNumericValue();
            }
        }
    }
    const double corners[4] = {box->left, box->bottom, box->right, box->top};
    return TilingCell(matrix, xStep.getNumericValue(), yStep.getNumericValue(), corners);
}

} // namespace

std::optional<StreamPaints::Box> boxOfArray(QPDFObjectHandle array)
{
    // A single non-numeric item makes the whole box missing.
    if (!array.isArray() || array.getArrayNItems() != 4) {
        return std::nullopt;
    }
    double values[4];
    for (int index = 0; index < 4; ++index) {
        QPDFObjectHandle item = array.getArrayItem(index);
        if (!item.isNumber()) {
            return std::nullopt;
        }
        values[index] = item.getNumericValue();
    }
    return StreamPaints::boxOf(values);
}

ResourceTables::ResourceTables(std::function<void()> onObjectRead)
    : m_onObjectRead(std::move(onObjectRead))
{ }

ResourceTables::Table* ResourceTables::tableOf(QPDFObjGen owner, QPDFObjectHandle resources,
                                               Table* parent)
{
    // Resources held directly have no object id of their own, so the owner's id stands for them.
    const QPDFObjGen id = resources.isIndirect() ? resources.getObjGen() : owner;
    // The parent is part of the key because the same resources under different parents fall back
    // to different tables.
    const auto found = m_tableIndex.find({id, parent});
    if (found != m_tableIndex.end()) {
        return found->second;
    }
    // A deque keeps the address of each table as more are added, which the parent pointers and
    // m_tableIndex rely on.
    Table& table = m_tables.emplace_back();
    table.parent = parent;
    // Resources that are not a dictionary give a table of null handles, which finds no name, so
    // every name falls back to the parent.
    if (resources.isDictionary()) {
        table.xobjects = resources.getKey("/XObject");
        table.states = resources.getKey("/ExtGState");
        table.fonts = resources.getKey("/Font");
        table.patterns = resources.getKey("/Pattern");
    }
    m_tableIndex.emplace(std::make_pair(id, parent), &table);
    return &table;
}

const ResourceTables::Entry& ResourceTables::entryOf(Table& table, Resource resource,
                                                     const std::string& name)
{
    const bool isXObject = resource == Resource::XObject;
    const bool isFont = resource == Resource::Font;
    // Any kind other than XObject or Font uses the graphics-state cache.
    std::unordered_map<std::string, Entry>& entries
        = isXObject ? table.entries : (isFont ? table.fontEntries : table.stateEntries);
    const auto known = entries.find(name);
    // Answers are cached, not-found ones included, so each name is read once per table.
    if (known != entries.end()) {
        return known->second;
    }
    Entry entry;
    // If the callback throws, nothing is cached for the name.
    m_onObjectRead();
    QPDFObjectHandle dictionary
        = isXObject ? table.xobjects : (isFont ? table.fonts : table.states);
    if (dictionary.isDictionary()) {
        // qpdf's keys keep the name's slash.
        QPDFObjectHandle value = dictionary.getKey("/" + name);
        // A key that is missing or holds null counts as not found.
        entry.found = !value.isNull();
        if (isFont) {
            // Only Type 3 fonts keep a handle to follow; other fonts record just whether they were
            // found and their id.
            entry.isType3
                = value.isDictionary() && value.getKey("/Subtype").isNameAndEquals("/Type3");
            entry.id = value.getObjGen();
            entry.stream = entry.isType3 ? value : QPDFObjectHandle::newNull();
            return entries.emplace(name, entry).first->second;
        }
        // For a graphics state, its soft mask's /G group is what gets taken as a form; a state
        // with no dictionary /SMask gets null and is no form.
        if (!isXObject && value.isDictionary()) {
            // Poppler draws the group of a soft mask as a form, whatever its subtype says.
            QPDFObjectHandle mask = value.getKey("/SMask");
            value = mask.isDictionary() ? mask.getKey("/G") : QPDFObjectHandle::newNull();
        }
        if (isXObject && value.isStream()
            && value.getDict().getKey("/Subtype").isNameAndEquals("/Image")) {
            QPDFObjectHandle mask = value.getDict().getKey("/ImageMask");
            entry.isImageMask = mask.isBool() && mask.getBoolValue();
        }
        // XObjects count as forms only with /Subtype /Form, while a state's /G counts as a form
        // whenever it is a stream.
        if (value.isStream()
            && (!isXObject || value.getDict().getKey("/Subtype").isNameAndEquals("/Form"))) {
            entry.isForm = true;
            entry.id = value.getObjGen();
            entry.stream = value;
        }
    }
    // This is also reached when the dictionary is missing, leaving found false.
    return entries.emplace(name, entry).first->second;
}

std::pair<const ResourceTables::Entry*, const ResourceTables::Table*>
ResourceTables::find(Table* table, Resource resource, const std::string& name)
{
    // The nearest table that names it wins. For example, a form's table lacking /F1 passes the
    // lookup on to the page's table.
    for (Table* searched = table; searched != nullptr; searched = searched->parent) {
        const Entry& entry = entryOf(*searched, resource, name);
        if (entry.found) {
            return {&entry, searched};
        }
    }
    return {nullptr, nullptr};
}

std::pair<const ResourceTables::PatternEntry*, const ResourceTables::Table*>
ResourceTables::patternOf(Table* table, const std::string& name)
{
    for (Table* searched = table; searched != nullptr; searched = searched->parent) {
        const auto known = searched->patternEntries.find(name);
        // A cached not-found answer moves on to the parent without calling the callback again.
        if (known != searched->patternEntries.end() && !known->second.found) {
            continue;
        }
        const PatternEntry* entry = nullptr;
        if (known != searched->patternEntries.end()) {
            entry = &known->second;
        } else {
            m_onObjectRead();
            PatternEntry read;
            if (searched->patterns.isDictionary()) {
                QPDFObjectHandle value = searched->patterns.getKey("/" + name);
                read.found = !value.isNull();
                // A name can be found with no cell, such as a shading pattern; the search then
                // stops there and returns it, rather than looking in the parent.
                read.cell = tilingCellOf(value);
                if (read.cell) {
                    read.id = value.getObjGen();
                    read.stream = value;
                }
            }
            entry = &searched->patternEntries.emplace(name, read).first->second;
        }
        // A newly read name that is absent moves on to the parent.
        if (entry->found) {
            return {entry, searched};
        }
    }
    return {nullptr, nullptr};
}

} // namespace zelmora::Model
