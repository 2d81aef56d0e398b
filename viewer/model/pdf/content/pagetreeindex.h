#pragma once

#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace zelmora::Model {

// Finds the pages of a document read with qpdf down its page tree as Poppler finds them: the
// number of pages is the root's /Count, which may be a real number, and the pages are the leaves
// of the tree in order, each child read in turn from its parent's /Kids as far as the page asked
// for, whatever the /Count of an inner node says. What was found is kept by object number, so
// that finding the pages one after another reads the tree once, even across readings of the file
// started anew (setDocument()). qpdf's own list of all pages reads every page of the tree first,
// which took it seconds on a manual of 2,400 pages.
//
// Works on the caller's thread over a QPDF that only it uses meanwhile; qpdf's failures come out
// as its exceptions.
class PageTreeIndex
{
public:
    // The reading of the file to look in, the same file as before if any.
    void setDocument(QPDF& pdf);

    // The number of pages that Poppler takes the document to hold.
    int pageCount();
    // The page with the 0-based index; null when the tree does not hold it.
    QPDFObjectHandle page(int index);

private:
    // A node of the tree being read, and the next of its kids to read.
    struct Level
    {
        QPDFObjGen node;
        int nextKid = 0;
    };

    void start();
    // Reads the next kid of the tree; false when there is none or the tree is broken.
    bool readNext();

    QPDF* m_pdf = nullptr;
    bool m_started = false;
    // The tree ended or broke where Poppler stops reading it.
    bool m_ended = false;
    std::vector<Level> m_levels;
    std::vector<QPDFObjGen> m_pages;
};

} // namespace zelmora::Model
