/*
 * Fills in qpdf link annotations and outline items for a converted document. Both use setTarget: a
 * valid page index yields a /Dest showing that page whole, otherwise a non-empty URI yields a URI
 * action, and an entry with neither gets no target. addLinks drops links without a target.
 * setOutline builds the tree through the recursive addItems, which chains siblings with /Prev and
 * /Next and ties each level to its parent with /First, /Last and /Parent. The page vector is held
 * by reference and must outlive this object.
 */
#include "plugins/djvu/pdfnavigation.h"

namespace {

using Object = QPDFObjectHandle;

Object real(double value)
{
    // Two decimal places for link rectangles, trailing zeros trimmed.
    return Object::newReal(value, 2, true);
}

} // namespace

PdfNavigation::PdfNavigation(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages)
    : m_pdf(pdf)
    , m_pages(pages)
{ }

bool PdfNavigation::setTarget(QPDFObjectHandle dictionary, int pageIndex,
                              const QByteArray& uri) const
{
    // A valid page index wins when both a page and a URI are set.
    if (pageIndex >= 0 && std::size_t(pageIndex) < m_pages.size()) {
        dictionary.replaceKey(
            "/Dest", Object::newArray({m_pages[std::size_t(pageIndex)], Object::newName("/Fit")}));
        return true;
    }
    if (uri.isEmpty())
        return false;
    Object action = Object::newDictionary();
    action.replaceKey("/S", Object::newName("/URI"));
    action.replaceKey("/URI", Object::newString(uri.toStdString()));
    dictionary.replaceKey("/A", action);
    return true;
}

void PdfNavigation::addLinks(QPDFObjectHandle page, const std::vector<ConvertedLink>& links) const
{
    Object annotations = Object::newArray();
    for (const ConvertedLink& link : links) {
        Object annotation = Object::newDictionary();
        annotation.replaceKey("/Type", Object::newName("/Annot"));
        annotation.replaceKey("/Subtype", Object::newName("/Link"));
        annotation.replaceKey(
            "/Rect",
            Object::newArray({real(link.area.left()), real(link.area.top()),
                              real(link.area.right()), real(link.area.bottom())}));
        // Built rather than parsed: a manual has thousands of links.
        annotation.replaceKey("/Border",
                              Object::newArray({Object::newInteger(0), Object::newInteger(0),
                                                Object::newInteger(0)}));
        // Only targeted links are made indirect and listed; a page whose links all lead nowhere
        // gets no /Annots.
        if (setTarget(annotation, link.pageIndex, link.uri))
            annotations.appendItem(m_pdf.makeIndirectObject(annotation));
    }
    if (annotations.getArrayNItems() > 0)
        page.replaceKey("/Annots", annotations);
}

void PdfNavigation::setOutline(const std::vector<OutlineEntry>& outline) const
{
    if (outline.empty())
        return;
    Object root = m_pdf.makeIndirectObject(Object::parse("<< /Type /Outlines >>"));
    // The root's /Count is the number of top-level items only, since every item below them is
    // closed.
    root.replaceKey("/Count", Object::newInteger(addItems(root, outline)));
    m_pdf.getRoot().replaceKey("/Outlines", root);
}

int PdfNavigation::addItems(QPDFObjectHandle parent, const std::vector<OutlineEntry>& entries) const
{
    Object previous;
    for (const OutlineEntry& entry : entries) {
        // Indirect, so /Parent, /Prev and /Next all refer to this one item.
        Object item = m_pdf.makeIndirectObject(Object::newDictionary());
        item.replaceKey("/Title", Object::newUnicodeString(entry.title.toStdString()));
        item.replaceKey("/Parent", parent);
        // An entry without a target keeps only its title.
        setTarget(item, entry.pageIndex, entry.uri);
        if (!entry.children.empty()) {
            // Closed: the count of the children it would show, negated.
            item.replaceKey("/Count", Object::newInteger(-addItems(item, entry.children)));
        }
        if (previous.isInitialized()) {
            previous.replaceKey("/Next", item);
            item.replaceKey("/Prev", previous);
        } else {
            parent.replaceKey("/First", item);
        }
        previous = item;
    }
    if (previous.isInitialized())
        parent.replaceKey("/Last", previous);
    // Counts this level only, e.g. three entries that each have children still give 3.
    return int(entries.size());
}
