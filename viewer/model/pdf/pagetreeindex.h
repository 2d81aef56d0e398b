#pragma once

#include <map>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace zelmora::Model {

// Finds the pages of a document read with qpdf down its page tree, by the page counts of the
// tree's nodes: only the nodes on the way to a page are read, and each node's list of children is
// kept, so that finding the pages one after another reads the tree once. qpdf's own list of all
// pages reads every page of the tree first, which took it seconds on a manual of 2,400 pages.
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
    // A node's children, each with the index of its first page.
    using Children = std::vector<std::pair<int, QPDFObjectHandle>>;

    const Children& childrenOf(QPDFObjectHandle node);

    QPDF& m_pdf;
    std::map<QPDFObjGen, Children> m_children;
};

} // namespace zelmora::Model
