#pragma once

#include <map>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace zelmora::Model {

// Finds the pages of a document read with qpdf down its page tree, by the page counts of the
// tree's nodes, as Poppler finds them: the children of a node are read in order only as far as
// the page asked for, and what was read is kept, so that finding the pages one after another reads
// the tree once. qpdf's own list of all pages reads every page of the tree first, which took it
// seconds on a manual of 2,400 pages; a flat tree, as qpdf writes one, would have cost the same
// for the first page.
//
// Works on the caller's thread over a QPDF that only it uses meanwhile; qpdf's failures come out
// as its exceptions.
class PageTreeIndex
{
public:
    explicit PageTreeIndex(QPDF& pdf);

    // The number of pages that the tree's root says it holds; negative when it says none.
    int pageCount();
    // The page with the 0-based index; null when the tree does not hold it where its counts say.
    QPDFObjectHandle page(int index);

private:
    struct Child
    {
        int first = 0;
        int count = 0;
        QPDFObjectHandle node;
    };

    // The children of a node read so far, in order, each with the index of its first page.
    struct Children
    {
        QPDFObjectHandle kids;
        int nextKid = 0;
        bool complete = false;
        std::vector<Child> read;
    };

    // The child that holds the page, reading the node's children as far as it; null when none.
    const Child* childHolding(QPDFObjectHandle node, int index);
    void readNext(Children& children);

    QPDF& m_pdf;
    std::map<QPDFObjGen, Children> m_children;
};

} // namespace zelmora::Model
