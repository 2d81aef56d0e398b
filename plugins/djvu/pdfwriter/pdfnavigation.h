#pragma once

#include "plugins/djvu/pdfwriter/convertedpage.h"
#include "plugins/djvu/pdfwriter/outlineentry.h"

#include <vector>

#include <QByteArray>

class PdfObjectWriter;

// The links and the outline of a converted document, written as PDF objects: a link to a page of
// the document as a link annotation with a destination showing that page whole, a URI as a link
// annotation with a URI action; the outline as the document's /Outlines, every entry closed, an
// entry that leads nowhere as a bare title.
//
// Page i of the document is the object firstPageObject + i, which may be written after the links
// that lead to it. Runs on the writing thread.
class PdfNavigation
{
public:
    PdfNavigation(PdfObjectWriter& writer, int firstPageObject, int pageCount);

    // Writes the annotations of the links and returns the page's /Annots entry, or nothing when no
    // link leads anywhere.
    QByteArray writeLinks(const std::vector<ConvertedLink>& links) const;
    // Writes the outline and returns the number of its root, or 0 when it has no entry.
    int writeOutline(const std::vector<OutlineEntry>& outline) const;

private:
    // The entry's destination or action; empty when it leads nowhere.
    QByteArray target(int pageIndex, const QByteArray& uri) const;
    // Writes the entries' items, chained, below parent; their first and last numbers as
    // "/First n 0 R /Last m 0 R".
    QByteArray writeItems(int parent, const std::vector<OutlineEntry>& entries) const;

    PdfObjectWriter& m_writer;
    const int m_firstPageObject;
    const int m_pageCount;
};
