#pragma once

#include "viewer/model/pdf/contentcost.h"
#include "viewer/model/pdf/contentstreamreader.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace zelmora::Model {

// Counts what Poppler will spend on a page of a document read with qpdf (ContentCost), from the
// page's content alone: its content streams, each as often as its /Contents array lists it; the
// form XObjects they draw, followed as Poppler follows them (100 deep, a form never inside
// itself), each use counted with the form's own content; and the normal appearances of its
// annotations, which Poppler draws and reads with the page. Images are never read. The cost of
// each form is kept and added for each use, and serves every later page of the document too, so
// that a form drawn many times, or on every page, is read once.
//
// A page that has qpdf read more than some ten thousand objects is past the budget too.
// Counting stops as soon as the page is past the budget of drawing, and streams are read
// (ContentStreamReader) in pieces between which the caller's check is asked whether to stop.
// Works on the caller's thread over a QPDF that only it uses meanwhile; qpdf's own failures come
// out as its exceptions (std::exception), and a damaged stream counts as far as it decodes.
class PageContentCounter
{
public:
    using StopCheck = std::function<bool()>;

    // Empty when `shouldStop` said to stop before the count was done.
    std::optional<ContentCost> count(QPDFObjectHandle page, const StopCheck& shouldStop);
    // The annotations and XObjects that the last count read, each of which qpdf keeps.
    int objectsRead() const { return m_objectsRead; }

private:
    // An XObject that a resource dictionary names; only forms are followed.
    struct Entry
    {
        bool found = false;
        bool isForm = false;
        QPDFObjGen id;
        QPDFObjectHandle stream;
    };

    // The XObjects of a resource dictionary, looked up as streams name them, and the table in
    // which names that it lacks are looked up, as Poppler does.
    struct Table
    {
        QPDFObjectHandle xobjects;
        std::unordered_map<std::string, Entry> entries;
        Table* parent = nullptr;
    };

    // What the cost of a stream depends on besides the stream: names looked up beyond its own
    // resources, and forms left out for being drawn inside themselves or too deep.
    struct Dependence
    {
        bool onCaller = false;
        bool onStack = false;
    };

    // The table of the resources of `owner` (a page or a form), within `parent`.
    Table* tableOf(QPDFObjGen owner, QPDFObjectHandle resources, Table* parent);
    const Entry& entryOf(Table& table, const std::string& name);
    ContentCost streamCost(QPDFObjectHandle stream, Table* table, const Table* own,
                           Dependence& dependence);
    ContentCost formCost(const Entry& form, Table* caller, Dependence& dependence);
    void noteObjectRead();
    void checkStop() const;

    std::deque<Table> m_tables;
    // By the resources' object, or their owner's when they are held directly, and by the table
    // that names they lack are looked up in.
    std::map<std::pair<QPDFObjGen, const Table*>, Table*> m_tableIndex;
    // By the form and the caller's table; a form that looked no name up beyond its own resources
    // is kept under a null table, and one that left a form out for being drawn inside itself is
    // not kept.
    std::map<std::pair<QPDFObjGen, const Table*>, ContentCost> m_formCosts;
    // The forms being drawn, outermost first.
    std::vector<QPDFObjGen> m_stack;
    StopCheck m_shouldStop;
    ContentStreamReader m_reader;
    int m_objectsRead = 0;
};

} // namespace zelmora::Model
