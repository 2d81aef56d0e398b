#pragma once

#include "viewer/model/pdf/content/contentcost.h"
#include "viewer/model/pdf/content/contentscanner.h"
#include "viewer/model/pdf/content/contentstreamreader.h"
#include "viewer/model/pdf/content/resourcetables.h"
#include "viewer/model/pdf/content/streampaints.h"
#include "viewer/model/pdf/content/tilingregions.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace zelmora::Model {

// Counts what Poppler will spend on a page of a document read with qpdf (ContentCost), from the
// page's content alone: its content streams, each as often as its /Contents array lists it; the
// form XObjects they draw, followed as Poppler follows them (100 deep, a form never inside
// itself), each use counted with the form's own content, and so the soft masks' forms of the
// graphics states they set, which Poppler draws at each setting, and the glyph procedures of the
// Type 3 fonts they show text in, the costliest counted at each byte shown; the normal
// appearances of its annotations, which Poppler draws and reads with the page; and the tiling
// patterns they paint with, whose cells Poppler draws over the box of each area painted
// (StreamPaints), the cell's content counted as a form's at each painting. Images are never
// read. The cost of each form is kept and added for each use, and serves every later page of the
// document too, so that a form drawn many times, or on every page, is read once.
//
// A page that has qpdf read more than some ten thousand objects is left uncounted.
// Counting stops as soon as the page is past the budget of drawing, and streams are read
// (ContentStreamReader) in pieces between which the caller's check is asked whether to stop.
// Works on the caller's thread over a QPDF that only it uses meanwhile; qpdf's own failures come
// out as its exceptions (std::exception), and a damaged stream counts as far as it decodes.
class PageContentCounter
{
public:
    using StopCheck = std::function<bool()>;

    enum class Result {
        Counted,
        // `shouldStop` said to stop before the count was done.
        Stopped,
        // The page has qpdf read more objects than it may keep.
        TooManyObjects,
    };

    // Counts the page into `cost`, which holds what was counted only when the result says so.
    Result count(QPDFObjectHandle page, const StopCheck& shouldStop, ContentCost& cost);
    // The annotations and XObjects that the last count read, each of which qpdf keeps.
    int objectsRead() const { return m_objectsRead; }

private:
    using Resource = ContentScanner::Resource;
    using Entry = ResourceTables::Entry;
    using Table = ResourceTables::Table;

    // What drawing a stream costs, and the areas it paints in its caller's patterns, in its own
    // space.
    struct StreamCost
    {
        ContentCost cost;
        TilingRegions fill;
        TilingRegions stroke;
        // Whether the cost depends on the clip the stream was counted in.
        bool clipMatters = false;

        // Keeps the most of each, for the costliest of a font's glyphs.
        void keepMost(const StreamCost& other)
        {
            cost.operations = qMax(cost.operations, other.cost.operations);
            cost.tilingCells = qMax(cost.tilingCells, other.cost.tilingCells);
            cost.cellOperations = qMax(cost.cellOperations, other.cost.cellOperations);
            if (other.fill.count > fill.count) {
                fill = other.fill;
            }
            clipMatters = clipMatters || other.clipMatters;
        }
    };

    // What the cost of a stream depends on besides the stream: names looked up beyond its own
    // resources, and forms left out for being drawn inside themselves or too deep.
    struct Dependence
    {
        bool onCaller = false;
        bool onStack = false;
    };

    // The entry that `name` stands for where a stream of `own` resources looks it up in `table`,
    // or null; notes in `dependence` whether it depends on the stream's caller.
    const Entry* entryOf(Table* table, const Table* own, Resource resource, const std::string& name,
                         Dependence& dependence);
    static void noteFoundIn(const Table* foundIn, const Table* own, Dependence& dependence);
    // `clip` is the stream's box in its own space, if it has one; a page's stream starts with
    // no pattern, a form's with its caller's. A glyph's stream paints in the clip of the stream
    // that shows it, in a space unknown to the count.
    StreamCost streamCost(QPDFObjectHandle stream, Table* table, const Table* own,
                          Dependence& dependence, std::optional<StreamPaints::Box> clip,
                          PaintTracker::Pattern::Kind first, bool isGlyph = false);
    StreamCost formCost(const Entry& form, Table* caller, Dependence& dependence);
    // A glyph procedure is run as a form, in the clip of what shows it, and is not kept.
    StreamCost glyphProcedureCost(QPDFObjectHandle procedure, Table* table, Dependence& dependence,
                                  std::optional<StreamPaints::Box> clip);
    // Adds to `cost` the cells of the patterns that `paints` names and the drawing of the cells.
    void addPatternCells(const StreamPaints& paints, Table* table, const Table* own,
                         Dependence& dependence, ContentCost& cost);
    // What Poppler spends on drawing one glyph of a Type 3 font found in `table`, in a stream of
    // that clip: its costliest glyph procedure, and the most it paints in the text's pattern.
    StreamCost glyphCost(const Entry& font, Table* table, Dependence& dependence,
                         std::optional<StreamPaints::Box> clip);
    // The most that one glyph of a font of `table` or the tables it looks names up in may cost.
    StreamCost mostGlyphCost(Table* table, Dependence& dependence,
                             std::optional<StreamPaints::Box> clip);
    void noteObjectRead();
    void checkStop() const;

    ResourceTables m_resources {[this] {
        noteObjectRead();
    }};
    // By the form and the caller's table; a form that looked no name up beyond its own resources
    // is kept under a null table, and one that left a form out for being drawn inside itself is
    // not kept.
    std::map<std::pair<QPDFObjGen, const Table*>, StreamCost> m_formCosts;
    // By the font, the table it was found in and the clip of what shows it, unless its glyphs
    // paint with no pattern.
    using GlyphKey = std::tuple<QPDFObjGen, const Table*, bool, double, double, double, double>;
    std::map<GlyphKey, StreamCost> m_glyphCosts;
    // The forms being drawn, outermost first, and the Type 3 fonts whose glyphs are.
    std::vector<QPDFObjGen> m_stack;
    std::vector<QPDFObjGen> m_fontStack;
    StopCheck m_shouldStop;
    ContentStreamReader m_reader;
    int m_objectsRead = 0;
};

} // namespace zelmora::Model
