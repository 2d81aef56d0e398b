#include "viewer/model/pdf/content/pagecontentcounter.h"

#include "viewer/model/pdf/content/contentscanner.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace zelmora::Model {

namespace {

// Poppler draws a form inside at most 99 others.
constexpr std::size_t maximumFormDepth = 100;
// How far up the page tree a page's resources are looked for; deeper trees are hostile.
constexpr int maximumInheritanceLevels = 64;
// How many entries of a /Contents or /Annots array are gone through between two questions.
constexpr int itemsPerCheck = 4096;
// A stream that uses more differently named resources than this is left uncounted, as a page that
// has qpdf read too many objects is, unless what it costs without them is past the budget: the
// names wait in memory until the stream is read.
constexpr std::size_t maximumNames = 65536;

// qpdf keeps every object it reads while a page is counted, some kilobytes each: a page that has
// it read more annotations and XObjects than this is left uncounted, as a mosaic of twenty
// thousand small images is.
constexpr int maximumObjects = 16384;

// Thrown through the count when the caller's check says to stop.
struct Stopped
{
};

// Thrown through the count when the page has had too many objects read.
struct TooManyObjects
{
};

// The page's own entry under `key`, else the nearest that the page tree above it holds, where
// `takes` it; null where none does.
QPDFObjectHandle inherited(QPDFObjectHandle page, const char* key,
                           bool (*takes)(QPDFObjectHandle& value))
{
    for (int level = 0; level < maximumInheritanceLevels && page.isDictionary(); ++level) {
        QPDFObjectHandle value = page.getKey(key);
        if (takes(value)) {
            return value;
        }
        page = page.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

QPDFObjectHandle pageResources(QPDFObjectHandle page)
{
    return inherited(page, "/Resources",
                     [](QPDFObjectHandle& value) { return value.isDictionary(); });
}

// Poppler draws the appearance stream of the annotation's state. An annotation that names none
// has the state "Off", unless its normal appearances, written in the appearance dictionary
// itself, are of one state only: Poppler takes that one.
QPDFObjectHandle normalAppearance(QPDFObjectHandle annotation)
{
    if (!annotation.isDictionary()) {
        return QPDFObjectHandle::newNull();
    }
    QPDFObjectHandle appearances = annotation.getKey("/AP");
    if (!appearances.isDictionary()) {
        return QPDFObjectHandle::newNull();
    }
    QPDFObjectHandle normal = appearances.getKey("/N");
    if (normal.isDictionary()) {
        QPDFObjectHandle state = annotation.getKey("/AS");
        std::string name = state.isName() ? state.getName() : std::string("/Off");
        if (!state.isName() && !normal.isIndirect()) {
            const std::set<std::string> states = normal.getKeys();
            if (states.size() == 1) {
                name = *states.begin();
            }
        }
        normal = normal.getKey(name);
    }
    return normal;
}

// The fonts that a resource dictionary names.
quint64 fontCount(QPDFObjectHandle resources)
{
    QPDFObjectHandle fonts
        = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
    return fonts.isDictionary() ? fonts.getKeys().size() : 0;
}

// Poppler draws a page whose media box is unusable as a letter-sized one.
StreamPaints::Box pageBox(QPDFObjectHandle page)
{
    const QPDFObjectHandle box
        = inherited(page, "/MediaBox", [](QPDFObjectHandle& value) { return !value.isNull(); });
    return boxOfArray(box).value_or(StreamPaints::Box {0, 0, 612, 792});
}

// What setting an XObject up costs Poppler, beyond its content.
ContentCost xobjectUse()
{
    ContentCost use;
    use.operations = ContentCost::xobjectUseOperations;
    return use;
}

} // namespace

PageContentCounter::Result
PageContentCounter::count(QPDFObjectHandle page, const StopCheck& shouldStop, ContentCost& total)
{
    m_shouldStop = shouldStop;
    m_stack.clear();
    m_objectsRead = 0;
    try {
        checkStop();
        Table* table = m_resources.tableOf(page.getObjGen(), pageResources(page), nullptr);

        // A stream that the array lists again and again is read once.
        std::map<QPDFObjGen, std::pair<QPDFObjectHandle, quint64>> streams;
        QPDFObjectHandle contents = page.getKey("/Contents");
        if (contents.isStream()) {
            streams[contents.getObjGen()] = {contents, 1};
        } else if (contents.isArray()) {
            int items = 0;
            for (QPDFObjectHandle item : contents.aitems()) {
                if (++items % itemsPerCheck == 0) {
                    checkStop();
                }
                if (item.isStream()) {
                    std::pair<QPDFObjectHandle, quint64>& listed = streams[item.getObjGen()];
                    listed.first = item;
                    ++listed.second;
                }
            }
        }

        total = ContentCost();
        Dependence dependence;
        const StreamPaints::Box box = pageBox(page);
        for (auto& [id, listed] : streams) {
            total.add(streamCost(listed.first, table, table, dependence, box,
                                 PaintTracker::Pattern::Kind::None)
                          .cost,
                      listed.second);
            if (total.isSpent()) {
                return Result::Counted;
            }
        }

        QPDFObjectHandle annotations = page.getKey("/Annots");
        if (annotations.isArray()) {
            int items = 0;
            for (QPDFObjectHandle annotation : annotations.aitems()) {
                if (++items % itemsPerCheck == 0) {
                    checkStop();
                }
                noteObjectRead();
                QPDFObjectHandle appearance = normalAppearance(annotation);
                if (!appearance.isStream()) {
                    continue;
                }
                ContentCost use = xobjectUse();
                use.add(formCost({true, true, false, false, appearance.getObjGen(), appearance},
                                 table, dependence)
                            .cost);
                total.add(use);
                if (total.isSpent()) {
                    return Result::Counted;
                }
            }
        }
        return Result::Counted;
    } catch (const Stopped&) {
        return Result::Stopped;
    } catch (const TooManyObjects&) {
        return Result::TooManyObjects;
    }
}

// The data of a stream cannot be read while qpdf reads another object, so the XObjects that it
// draws are looked up by name once it has been read.
PageContentCounter::StreamCost
PageContentCounter::streamCost(QPDFObjectHandle stream, Table* table, const Table* own,
                               Dependence& dependence, std::optional<StreamPaints::Box> clip,
                               PaintTracker::Pattern::Kind first, bool isGlyph)
{
    using Pattern = PaintTracker::Pattern;
    checkStop();
    // A use with the patterns that the fill and the stroke paint with, which a form draws in.
    using UseKey
        = std::tuple<Resource, std::string, Pattern::Kind, std::string, Pattern::Kind, std::string>;
    // In the order of their first use, which is mostly that of the file.
    std::vector<std::pair<UseKey, quint64>> uses;
    std::map<UseKey, std::size_t> useIndex;
    bool tooManyNames = false;
    StreamPaints paints(clip, isGlyph);
    const ContentScanner* scanning = nullptr;
    ContentScanner scanner(
        [&](Resource resource, const std::string& name, quint64 amount) -> quint64 {
            const Pattern& fill = scanning->paints().fill();
            const Pattern& stroke = scanning->paints().stroke();
            const UseKey key(resource, name, fill.kind, fill.name, stroke.kind, stroke.name);
            const auto used = useIndex.find(key);
            if (used != useIndex.end()) {
                uses[used->second].second += amount;
            } else if (uses.size() < maximumNames) {
                useIndex.emplace(key, uses.size());
                uses.emplace_back(key, amount);
            } else {
                tooManyNames = true;
            }
            return resource == Resource::XObject ? ContentCost::xobjectUseOperations : 0;
        },
        first,
        [&](const Pattern& pattern, const PaintTracker::Area& area, bool stroke,
            const std::string* imageMask) {
            if (paints.named().size() + paints.masks().size() < maximumNames) {
                paints.onPaint(pattern, area, stroke, imageMask);
            } else {
                tooManyNames = true;
            }
        });
    scanning = &scanner;
    if (!m_reader.read(stream, scanner, m_shouldStop)) {
        throw Stopped();
    }

    // Each use's own cost is in the scanner's already.
    ContentCost cost = scanner.cost();
    bool clipMatters = false;
    if (tooManyNames && !cost.isSpent()) {
        throw TooManyObjects();
    }
    for (const auto& [use, times] : uses) {
        if (cost.isSpent()) {
            break;
        }
        const auto& [resource, name, fillKind, fillName, strokeKind, strokeName] = use;
        if (resource == Resource::Font && name.empty()) {
            // Shown in the font of whatever drew the stream.
            dependence.onCaller = true;
            const StreamCost glyphs = mostGlyphCost(table, dependence, clip);
            clipMatters = clipMatters || glyphs.clipMatters;
            cost.add(glyphs.cost, times);
            paints.add({fillKind, fillName}, glyphs.fill, false, double(times));
            continue;
        }
        const Entry* entry = entryOf(table, own, resource, name, dependence);
        if (entry == nullptr) {
            continue;
        }
        if (entry->isType3) {
            const StreamCost glyphs = glyphCost(*entry, table, dependence, clip);
            clipMatters = clipMatters || glyphs.clipMatters;
            cost.add(glyphs.cost, times);
            paints.add({fillKind, fillName}, glyphs.fill, false, double(times));
        } else if (entry->isForm) {
            StreamCost form = formCost(*entry, table, dependence);
            if (resource == Resource::GraphicsState) {
                form.cost.operations += ContentCost::xobjectUseOperations;
            }
            cost.add(form.cost, times);
            paints.add({fillKind, fillName}, form.fill, false, double(times));
            paints.add({strokeKind, strokeName}, form.stroke, true, double(times));
        }
    }
    for (const auto& [use, regions] : paints.masks()) {
        const auto& [name, kind, patternName] = use;
        const Entry* entry = entryOf(table, own, Resource::XObject, name, dependence);
        if (entry != nullptr && entry->isImageMask) {
            paints.add({kind, patternName}, regions, false, 1);
        }
    }
    addPatternCells(paints, table, own, dependence, cost);
    return {cost, paints.inheritedFill(), paints.inheritedStroke(),
            clipMatters || paints.hasPainted()};
}

// Poppler draws a pattern's cell once for each painting and repeats the picture; where the cells
// are four or fewer it draws each of them.
void PageContentCounter::addPatternCells(const StreamPaints& paints, Table* table, const Table* own,
                                         Dependence& dependence, ContentCost& cost)
{
    for (const auto& [name, regions] : paints.named()) {
        if (cost.isSpent()) {
            return;
        }
        const auto [pattern, foundIn] = m_resources.patternOf(table, name);
        noteFoundIn(foundIn, own, dependence);
        if (pattern == nullptr || !pattern->cell) {
            continue;
        }
        ContentCost cells;
        cells.tilingCells = pattern->cell->cellsOver(regions);
        cost.add(cells);
        if (cost.isSpent()) {
            return;
        }
        const double paintings = regions.count;
        const double drawn = qMax(paintings, qMin(double(cells.tilingCells), 4 * paintings));
        const ContentCost content
            = formCost({true, true, false, false, pattern->id, pattern->stream}, table, dependence)
                  .cost;
        // Drawn only, so that nothing of it counts for the text.
        ContentCost cell;
        cell.cellOperations = content.heldObjects > ContentCost::maximumHeldObjects
            ? ContentCost::maximumOperations + 1
            : ContentCost::xobjectUseOperations + content.operations + content.cellOperations;
        cell.tilingCells = content.tilingCells;
        cost.add(cell, drawn < 1e18 ? quint64(drawn) : quint64(1e18));
    }
}

const PageContentCounter::Entry* PageContentCounter::entryOf(Table* table, const Table* own,
                                                             Resource resource,
                                                             const std::string& name,
                                                             Dependence& dependence)
{
    const auto [entry, foundIn] = m_resources.find(table, resource, name);
    noteFoundIn(foundIn, own, dependence);
    return entry;
}

// A name found beyond the stream's own resources, or nowhere here, is looked up where the stream
// is drawn, where it may stand for something else.
void PageContentCounter::noteFoundIn(const Table* foundIn, const Table* own, Dependence& dependence)
{
    dependence.onCaller = dependence.onCaller || foundIn == nullptr || foundIn != own;
}

PageContentCounter::StreamCost PageContentCounter::formCost(const Entry& form, Table* caller,
                                                            Dependence& dependence)
{
    // Poppler draws no form inside itself, nor any deeper than its limit.
    if (m_stack.size() >= maximumFormDepth
        || std::find(m_stack.cbegin(), m_stack.cend(), form.id) != m_stack.cend()) {
        dependence.onStack = true;
        return {};
    }
    const auto alone = m_formCosts.find({form.id, nullptr});
    if (alone != m_formCosts.end()) {
        return alone->second;
    }
    const auto here = m_formCosts.find({form.id, caller});
    if (here != m_formCosts.end()) {
        dependence.onCaller = true;
        return here->second;
    }

    QPDFObjectHandle stream = form.stream;
    QPDFObjectHandle resources = stream.getDict().getKey("/Resources");
    Table* own
        = resources.isDictionary() ? m_resources.tableOf(form.id, resources, caller) : nullptr;
    Dependence inner;
    m_stack.push_back(form.id);
    StreamCost cost = streamCost(stream, own != nullptr ? own : caller, own, inner,
                                 boxOfArray(stream.getDict().getKey("/BBox")),
                                 PaintTracker::Pattern::Kind::Inherited);
    m_stack.pop_back();
    ContentCost fonts;
    fonts.fontSetups = fontCount(resources);
    fonts.operations = fonts.fontSetups * ContentCost::fontSetupOperations;
    cost.cost.add(fonts);

    if (!inner.onStack) {
        m_formCosts.emplace(std::make_pair(form.id, inner.onCaller ? caller : nullptr), cost);
    }
    dependence.onCaller = dependence.onCaller || inner.onCaller;
    dependence.onStack = dependence.onStack || inner.onStack;
    return cost;
}

PageContentCounter::StreamCost
PageContentCounter::glyphProcedureCost(QPDFObjectHandle procedure, Table* table,
                                       Dependence& dependence,
                                       std::optional<StreamPaints::Box> clip)
{
    const QPDFObjGen id = procedure.getObjGen();
    if (m_stack.size() >= maximumFormDepth
        || std::find(m_stack.cbegin(), m_stack.cend(), id) != m_stack.cend()) {
        dependence.onStack = true;
        return {};
    }
    QPDFObjectHandle resources = procedure.getDict().getKey("/Resources");
    Table* own = resources.isDictionary() ? m_resources.tableOf(id, resources, table) : nullptr;
    m_stack.push_back(id);
    StreamCost cost = streamCost(procedure, own != nullptr ? own : table, own, dependence, clip,
                                 PaintTracker::Pattern::Kind::Inherited, true);
    m_stack.pop_back();
    ContentCost fonts;
    fonts.fontSetups = fontCount(resources);
    fonts.operations = fonts.fontSetups * ContentCost::fontSetupOperations;
    cost.cost.add(fonts);
    return cost;
}

// Poppler draws a glyph of a Type 3 font by running its procedure as a form, with the font's
// resources or else those of what shows the text. Each byte shown counts for the costliest
// procedure's operators, though not for setting a form up: Poppler keeps the glyphs it has drawn
// at a size, so that a map of 60,000 labels in matplotlib's Type 3 fonts, 650 kB of text, is drawn
// in four seconds, which counting each glyph as a form would have refused. A glyph painted with a
// pattern counts its cells over the whole clip of what shows it, at each byte.
PageContentCounter::StreamCost PageContentCounter::glyphCost(const Entry& font, Table* table,
                                                             Dependence& dependence,
                                                             std::optional<StreamPaints::Box> clip)
{
    if (std::find(m_fontStack.cbegin(), m_fontStack.cend(), font.id) != m_fontStack.cend()) {
        dependence.onStack = true;
        return {};
    }
    const StreamPaints::Box box = clip.value_or(StreamPaints::Box());
    const GlyphKey anyClip(font.id, table, false, 0, 0, 0, 0);
    const GlyphKey key(font.id, table, clip.has_value(), box.left, box.bottom, box.right, box.top);
    for (const GlyphKey& known : {anyClip, key}) {
        const auto found = m_glyphCosts.find(known);
        if (found != m_glyphCosts.end()) {
            return found->second;
        }
    }
    QPDFObjectHandle dictionary = font.stream;
    QPDFObjectHandle resources = dictionary.getKey("/Resources");
    Table* own = resources.isDictionary() ? m_resources.tableOf(font.id, resources, table) : table;
    QPDFObjectHandle procedures = dictionary.getKey("/CharProcs");
    StreamCost most;
    Dependence inner;
    m_fontStack.push_back(font.id);
    if (procedures.isDictionary()) {
        for (const std::string& name : procedures.getKeys()) {
            noteObjectRead();
            QPDFObjectHandle procedure = procedures.getKey(name);
            if (procedure.isStream()) {
                const StreamCost glyph = glyphProcedureCost(procedure, own, inner, clip);
                most.keepMost(glyph);
            }
            if (most.cost.operations > ContentCost::maximumOperations) {
                break;
            }
        }
    }
    m_fontStack.pop_back();
    if (!inner.onStack) {
        m_glyphCosts.emplace(most.clipMatters ? key : anyClip, most);
    }
    dependence.onCaller = dependence.onCaller || inner.onCaller;
    dependence.onStack = dependence.onStack || inner.onStack;
    return most;
}

PageContentCounter::StreamCost
PageContentCounter::mostGlyphCost(Table* table, Dependence& dependence,
                                  std::optional<StreamPaints::Box> clip)
{
    StreamCost most;
    for (Table* searched = table; searched != nullptr; searched = searched->parent) {
        if (!searched->fonts.isDictionary()) {
            continue;
        }
        for (const std::string& key : searched->fonts.getKeys()) {
            const Entry& entry = m_resources.entryOf(*searched, Resource::Font, key.substr(1));
            if (entry.isType3) {
                most.keepMost(glyphCost(entry, searched, dependence, clip));
            }
        }
    }
    return most;
}

void PageContentCounter::noteObjectRead()
{
    if (++m_objectsRead > maximumObjects) {
        throw TooManyObjects();
    }
}

void PageContentCounter::checkStop() const
{
    if (m_shouldStop && m_shouldStop()) {
        throw Stopped();
    }
}

} // namespace zelmora::Model
