#pragma once

#include "plugins/djvu/convertedpage.h"
#include "plugins/djvu/documentoutline.h"

#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

// The links and the outline of a converted document, written into qpdf's objects: a link to a
// page of the document as a link annotation with a destination showing that page whole, a URI as
// a link annotation with a URI action; the outline as the document's /Outlines, every entry
// closed, an entry that leads nowhere as a bare title.
//
// Works on qpdf's objects on the writing thread; qpdf reports failures by exception, which the
// caller catches.
class PdfNavigation
{
public:
    // pages: the page objects, in order.
    PdfNavigation(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages);

    void addLinks(QPDFObjectHandle page, const std::vector<ConvertedLink>& links) const;
    void setOutline(const std::vector<OutlineEntry>& outline) const;

private:
    // Sets the entry's destination or action; false when it leads nowhere.
    bool setTarget(QPDFObjectHandle dictionary, int pageIndex, const QByteArray& uri) const;
    // Chains the entries' items below parent and returns how many there are.
    int addItems(QPDFObjectHandle parent, const std::vector<OutlineEntry>& entries) const;

    QPDF& m_pdf;
    const std::vector<QPDFObjectHandle>& m_pages;
};
