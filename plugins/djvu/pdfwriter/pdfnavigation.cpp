/*
 * Writes links and outline entries as PDF objects through the shared object writer, and returns
 * only the fragments their parents embed. target() decides what each link or entry leads to.
 * writeLinks() gives each link its own annotation object, and writeOutline() writes the root whose
 * entries writeItems() chains and nests recursively.
 */
#include "plugins/djvu/pdfwriter/pdfnavigation.h"

#include "plugins/djvu/pdfwriter/pdfobjectwriter.h"

PdfNavigation::PdfNavigation(PdfObjectWriter& writer, int firstPageObject, int pageCount)
    : m_writer(writer)
    , m_firstPageObject(firstPageObject)
    , m_pageCount(pageCount)
{ }

QByteArray PdfNavigation::target(int pageIndex, const QByteArray& uri) const
{
    // A page in range wins over a URI. For example, page index 3 with the first page object 4
    // gives " /Dest [7 0 R /Fit]".
    if (pageIndex >= 0 && pageIndex < m_pageCount)
        return " /Dest [" + PdfObjectWriter::reference(m_firstPageObject + pageIndex) + " /Fit]";
    if (uri.isEmpty())
        return {};
    return " /A << /S /URI /URI " + PdfObjectWriter::literalString(uri) + " >>";
}

QByteArray PdfNavigation::writeLinks(const std::vector<ConvertedLink>& links) const
{
    QByteArray annotations;
    for (const ConvertedLink& link : links) {
        const QByteArray leadsTo = target(link.pageIndex, link.uri);
        // A link leading nowhere gets no annotation object at all.
        if (leadsTo.isEmpty())
            continue;
        const QRectF& area = link.area;
        const int number = m_writer.newObject();
        m_writer.writeObject(
            number,
            "<< /Type /Annot /Subtype /Link /Rect [" + PdfObjectWriter::real(area.left(), 2) + ' '
                + PdfObjectWriter::real(area.top(), 2) + ' '
                + PdfObjectWriter::real(area.right(), 2) + ' '
                + PdfObjectWriter::real(area.bottom(), 2) + "] /Border [0 0 0]" + leadsTo + " >>");
        annotations += ' ' + PdfObjectWriter::reference(number);
    }
    return annotations.isEmpty() ? QByteArray() : " /Annots [" + annotations + " ]";
}

int PdfNavigation::writeOutline(const std::vector<OutlineEntry>& outline) const
{
    if (outline.empty())
        return 0;
    const int root = m_writer.newObject();
    const QByteArray items = writeItems(root, outline);
    // The root counts only the top-level entries, because every entry below is written closed.
    m_writer.writeObject(root,
                         "<< /Type /Outlines" + items + " /Count "
                             + QByteArray::number(qsizetype(outline.size())) + " >>");
    return root;
}

QByteArray PdfNavigation::writeItems(int parent, const std::vector<OutlineEntry>& entries) const
{
    std::vector<int> numbers;
    numbers.reserve(entries.size());
    // Numbers are handed out before any item is written, so each item can name its /Next sibling
    // ahead of that sibling.
    for (std::size_t i = 0; i < entries.size(); ++i)
        numbers.push_back(m_writer.newObject());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const OutlineEntry& entry = entries[i];
        QByteArray item = "<< /Title " + PdfObjectWriter::textString(entry.title) + " /Parent "
            + PdfObjectWriter::reference(parent) + target(entry.pageIndex, entry.uri);
        if (i > 0)
            item += " /Prev " + PdfObjectWriter::reference(numbers[i - 1]);
        if (i + 1 < entries.size())
            item += " /Next " + PdfObjectWriter::reference(numbers[i + 1]);
        if (!entry.children.empty()) {
            // Closed: the count of the children it would show, negated.
            item += writeItems(numbers[i], entry.children) + " /Count -"
                + QByteArray::number(qsizetype(entry.children.size()));
        }
        m_writer.writeObject(numbers[i], item + " >>");
    }
    // entries is never empty here: writeOutline() returns early on an empty outline, and recursion
    // happens only for non-empty children.
    return " /First " + PdfObjectWriter::reference(numbers.front()) + " /Last "
        + PdfObjectWriter::reference(numbers.back());
}
