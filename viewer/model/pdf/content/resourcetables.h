#pragma once

#include "viewer/model/pdf/content/contentscanner.h"
#include "viewer/model/pdf/content/streampaints.h"
#include "viewer/model/pdf/content/tilingregions.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace zelmora::Model {

// A /BBox or /MediaBox as qpdf reads it.
std::optional<StreamPaints::Box> boxOfArray(QPDFObjectHandle array);

// The resource dictionaries of the pages and forms that a count reads, each made a table once,
// and what their names stand for, read name by name as streams use them rather than whole, which
// would read every XObject a dictionary holds, used or not. A table that lacks a name has it
// looked up in its parent's, as Poppler looks names up in the resources of what draws a form.
// Tells each object it reads through the function given, which may throw to end the count.
// Works on the caller's thread over a QPDF that only it uses meanwhile.
class ResourceTables
{
public:
    using Resource = ContentScanner::Resource;

    // An XObject, graphics state or font that a resource dictionary names; only the forms they
    // draw and Type 3 fonts are followed.
    struct Entry
    {
        bool found = false;
        bool isForm = false;
        bool isType3 = false;
        bool isImageMask = false;
        QPDFObjGen id;
        QPDFObjectHandle stream;
    };
    // A pattern that a resource dictionary names; only tiling patterns have cells.
    struct PatternEntry
    {
        bool found = false;
        std::optional<TilingCell> cell;
        QPDFObjGen id;
        QPDFObjectHandle stream;
    };

    // The XObjects and graphics states of a resource dictionary, looked up as streams name them,
    // and the table in which names that it lacks are looked up, as Poppler does.
    struct Table
    {
        QPDFObjectHandle xobjects;
        QPDFObjectHandle states;
        QPDFObjectHandle fonts;
        QPDFObjectHandle patterns;
        std::unordered_map<std::string, Entry> entries;
        std::unordered_map<std::string, PatternEntry> patternEntries;
        std::unordered_map<std::string, Entry> stateEntries;
        std::unordered_map<std::string, Entry> fontEntries;
        Table* parent = nullptr;
    };

    explicit ResourceTables(std::function<void()> onObjectRead);

    // The table of the resources of `owner` (a page or a form), within `parent`.
    Table* tableOf(QPDFObjGen owner, QPDFObjectHandle resources, Table* parent);
    const Entry& entryOf(Table& table, Resource resource, const std::string& name);
    // The entry so named where `table` looks names up, and the table that names it; nulls where
    // none does.
    std::pair<const Entry*, const Table*> find(Table* table, Resource resource,
                                               const std::string& name);
    // The pattern so named where `table` looks names up, and the table that names it; nulls
    // where none does.
    std::pair<const PatternEntry*, const Table*> patternOf(Table* table, const std::string& name);

private:
    const std::function<void()> m_onObjectRead;
    std::deque<Table> m_tables;
    // By the resources' object, or their owner's when they are held directly, and by the table
    // that names they lack are looked up in.
    std::map<std::pair<QPDFObjGen, const Table*>, Table*> m_tableIndex;
};

} // namespace zelmora::Model
