/*
 * Collects pages, links, annotations, form fields, an outline, page labels and document settings
 * through its add and set calls, writing nothing until toPdf(). toPdf() first reserves the
 * catalog, the page tree and every page's number, so links, destinations and fields can name pages
 * that come later. It then writes each page with its annotations, followed by the page tree,
 * outline, labels, form and /Info, and hands the table to PdfSyntax::file. Positions given from
 * the top-left with y downwards are flipped against the page's height as they are written.
 * File-local helpers build the font, destinations, outline items and nested fill forms.
 */
#include "tests/support/pdfbuilder.h"

#include "tests/support/pdfinteractivewriter.h"
#include "tests/support/pdfsyntax.h"

#include <algorithm>
#include <array>

#include <QFile>

namespace zelmora::Test {

namespace {

// The space, the first code that helveticaWidths covers; with its 95 entries the table ends at
// code 126.
constexpr int firstWidthCode = 32;

// Helvetica's advance widths for codes 32..126 of WinAnsiEncoding, in 1/1000 of the size.
constexpr std::array<int, 95> helveticaWidths {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};

using PdfSyntax::literalString;
using PdfSyntax::number;
using PdfSyntax::ref;
using PdfSyntax::stream;
using PdfSyntax::textString;

// Writes /FirstChar 32, /LastChar 32 + 95 - 1 = 126, and the widths in table order.
QByteArray fontObject()
{
    QByteArray widths;
    for (const int width : helveticaWidths) {
        widths += ' ' + QByteArray::number(width);
    }
    return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding"
           " /FirstChar "
        + QByteArray::number(firstWidthCode) + " /LastChar "
        + QByteArray::number(firstWidthCode + int(helveticaWidths.size()) - 1) + " /Widths ["
        + widths + " ] >>";
}

// `page` arrives already written, as a reference or a bare number. /Fit ignores left and top;
// otherwise each unset coordinate becomes null and the zoom is always null, so left 72 with no top
// writes "/XYZ 72 null null".
QByteArray destinationArray(const PdfBuilder::Destination& destination, const QByteArray& page)
{
    if (destination.fit) {
        return '[' + page + " /Fit]";
    }
    const auto coordinate = [](const std::optional<qreal>& value) {
        return value ? number(*value) : QByteArray("null");
    };
    return '[' + page + " /XYZ " + coordinate(destination.left) + ' ' + coordinate(destination.top)
        + " null]";
}

// Pages of this document are referred to by object; a page that does not exist, and any page of
// another file, by its 0-based number.
QByteArray localDestination(const PdfBuilder::Destination& destination,
                            const QList<int>& pageObjects)
{
    // Page 3 of a two-page file writes 2, and page 0 writes -1.
    const bool exists = destination.page >= 1 && destination.page <= pageObjects.size();
    return destinationArray(destination,
                            exists ? ref(pageObjects.at(destination.page - 1))
                                   : QByteArray::number(destination.page - 1));
}

QByteArray remoteGoTo(const QString& fileName, const PdfBuilder::Destination& destination)
{
    // The other file's page objects are unknown here, so its page is always a 0-based number; the
    // file name is written as Latin-1.
    return "/S /GoToR /F " + literalString(fileName.toLatin1()) + " /D "
        + destinationArray(destination, QByteArray::number(destination.page - 1));
}

// Writes the siblings with their descendants and returns how many objects that made; `links`
// receives the /First and /Last entries for the parent.
int addOutlineItems(PdfObjectTable& objects, const QList<PdfBuilder::OutlineItem>& items,
                    int parent, const QList<int>& pageObjects, QByteArray& links)
{
    // All siblings' numbers are reserved before any is written, so each can name its /Prev and
    // /Next.
    QList<int> numbers;
    for (qsizetype index = 0; index < items.size(); ++index) {
        numbers.append(objects.reserve());
    }

    // Starts with the siblings and grows by every descendant, so every item counts as open: two
    // items, the first with three children, give 5.
    int count = int(items.size());
    for (qsizetype index = 0; index < items.size(); ++index) {
        const PdfBuilder::OutlineItem& item = items.at(index);
        QByteArray dictionary = "<< /Title " + textString(item.title) + " /Parent " + ref(parent);
        if (index > 0) {
            dictionary += " /Prev " + ref(numbers.at(index - 1));
        }
        if (index + 1 < items.size()) {
            dictionary += " /Next " + ref(numbers.at(index + 1));
        }
        // Children are written first, with this item as their parent; their /First, /Last and
        // total come back for this dictionary.
        if (!item.children.isEmpty()) {
            QByteArray childLinks;
            const int descendants = addOutlineItems(objects, item.children, numbers.at(index),
                                                    pageObjects, childLinks);
            dictionary += childLinks + " /Count " + QByteArray::number(descendants);
            count += descendants;
        }
        // A file name with no destination writes no action at all.
        if (item.destination && !item.fileName.isEmpty()) {
            dictionary += " /A << " + remoteGoTo(item.fileName, *item.destination) + " >>";
        } else if (item.destination) {
            dictionary += " /Dest " + localDestination(*item.destination, pageObjects);
        }
        objects.set(numbers.at(index), dictionary + " >>");
    }

    // first() and last() need items; both callers pass only non-empty lists.
    links = " /First " + ref(numbers.first()) + " /Last " + ref(numbers.last());
    return count;
}

// Each item is the only child of the one before it.
int addOutlineChain(PdfObjectTable& objects, int levels, int parent, int page, QByteArray& links)
{
    QList<int> numbers;
    for (int level = 0; level < levels; ++level) {
        numbers.append(objects.reserve());
    }

    // Level 1's parent is the outline root and every later level's parent is the one before it.
    // With 3 levels, "Level 1" gets /Count 2, "Level 2" gets /Count 1, and "Level 3" gets no
    // children. A loop rather than recursion, so any depth is written.
    for (int level = 0; level < levels; ++level) {
        QByteArray dictionary = "<< /Title (Level " + QByteArray::number(level + 1) + ") /Parent "
            + ref(level == 0 ? parent : numbers.at(level - 1));
        if (level + 1 < levels) {
            dictionary += " /First " + ref(numbers.at(level + 1)) + " /Last "
                + ref(numbers.at(level + 1)) + " /Count " + QByteArray::number(levels - level - 1);
        }
        objects.set(numbers.at(level), dictionary + " /Dest [" + ref(page) + " /Fit] >>");
    }

    // The chain has one top-level item, so /First and /Last name the same object; returning
    // `levels` makes every level count as open.
    links = " /First " + ref(numbers.first()) + " /Last " + ref(numbers.first());
    return levels;
}

// The outermost of the forms of PdfBuilder::addNestedFills(); the innermost one holds the fills.
int addNestedFillForms(PdfObjectTable& objects, const QSizeF& size, int width, int depth)
{
    // Every form in the chain shares one box, the size of the page.
    const QByteArray box = "/Type /XObject /Subtype /Form /BBox [0 0 " + number(size.width()) + ' '
        + number(size.height()) + ']';
    int form = objects.add(stream(
        ("0 0 " + number(size.width()) + ' ' + number(size.height()) + " re f\n").repeated(width),
        box));
    // Each level draws the previous form `width` times under the name /Next, so depth 1 leaves the
    // innermost form alone. Width 10 and depth 3 write 30 operators and draw 1,000 fills.
    for (int level = 1; level < depth; ++level) {
        form
            = objects.add(stream(QByteArray("/Next Do\n").repeated(width),
                                 box + " /Resources << /XObject << /Next " + ref(form) + " >> >>"));
    }
    return form;
}

} // namespace

int PdfBuilder::addPage(const QSizeF& size, int rotate)
{
    // Starts with no crop box or content, a content repeat of 1 and no nested fills. Later calls
    // index m_pages by the number returned here.
    m_pages.append({size, rotate, {}, {}, 1, {}, {}, {}});
    return int(m_pages.size()) - 1;
}

void PdfBuilder::setCropBox(int page, qreal x1, qreal y1, qreal x2, qreal y2)
{
    // Stored as finished text, so a page without one adds nothing to its dictionary.
    m_pages[page].cropBox
        = " /CropBox [" + number(x1) + ' ' + number(y1) + ' ' + number(x2) + ' ' + number(y2) + ']';
}

void PdfBuilder::addText(int page, const QPointF& origin, qreal fontSize, const QString& text)
{
    PageContent& setup = m_pages[page];
    // The baseline's y is flipped: origin 72 down on a letter page writes 720. The text is
    // converted to Latin-1.
    setup.content += "BT /F1 " + number(fontSize) + " Tf " + number(origin.x()) + ' '
        + number(setup.size.height() - origin.y()) + " Td " + literalString(text.toLatin1())
        + " Tj ET\n";
}

void PdfBuilder::addUnicodeText(int page, const QPointF& origin, qreal fontSize,
                                const QString& text)
{
    PageContent& setup = m_pages[page];
    // "/F2 " in a page's content is what makes toPdf() write the Unicode font and list it among
    // the page's resources.
    setup.content += "BT /F2 " + number(fontSize) + " Tf " + number(origin.x()) + ' '
        + number(setup.size.height() - origin.y()) + " Td " + m_unicodeFont.encode(text)
        + " Tj ET\n";
}

void PdfBuilder::addLines(int page, const QPointF& origin, qreal fontSize, const QStringList& lines)
{
    QPointF baseline = origin;
    for (const QString& line : lines) {
        addText(page, baseline, fontSize, line);
        // 10 pt lines fall 12 pt apart.
        baseline.ry() += 1.2 * fontSize;
    }
}

void PdfBuilder::fillRect(int page, const QRectF& rect)
{
    PageContent& setup = m_pages[page];
    // Writes the rectangle's lower-left corner: a top-left rect at (72, 100), 200 by 50, ends at y
    // = 150 and is written from 642 on a letter page.
    setup.content += number(rect.left()) + ' ' + number(setup.size.height() - rect.bottom()) + ' '
        + number(rect.width()) + ' ' + number(rect.height()) + " re f\n";
}

void PdfBuilder::addContent(int page, const QByteArray& operators)
{
    // The newline keeps the next call's operators from running on.
    m_pages[page].content += operators + '\n';
}

void PdfBuilder::addNestedFills(int page, int width, int depth)
{
    PageContent& setup = m_pages[page];
    // Only the last call's width and depth are kept for the page, but each call adds another
    // "/Fills Do"; toPdf() builds the forms.
    setup.nestedFillWidth = width;
    setup.nestedFillDepth = depth;
    setup.content += "/Fills Do\n";
}

void PdfBuilder::setContentRepeats(int page, int times)
{
    // 1 writes /Contents as a single reference; any other count writes an array.
    m_pages[page].contentRepeats = times;
}

void PdfBuilder::addGoToLink(int page, const QRectF& area, const Destination& destination)
{
    m_pages[page].links.append({area, ActionKind::GoTo, destination, {}});
}

void PdfBuilder::addRemoteGoToLink(int page, const QRectF& area, const QString& fileName,
                                   const Destination& destination)
{
    m_pages[page].links.append({area, ActionKind::GoToRemote, destination, fileName});
}

void PdfBuilder::addUriLink(int page, const QRectF& area, const QString& uri)
{
    m_pages[page].links.append({area, ActionKind::Uri, {}, uri});
}

void PdfBuilder::addLaunchLink(int page, const QRectF& area, const QString& fileName)
{
    m_pages[page].links.append({area, ActionKind::Launch, {}, fileName});
}

void PdfBuilder::addAnnotation(int page, const Annotation& annotation)
{
    m_pages[page].annotations.append(annotation);
}

void PdfBuilder::addFormField(int page, const FormField& field)
{
    m_pages[page].fields.append(field);
}

void PdfBuilder::addRadioGroup(int page, const RadioGroup& group)
{
    m_pages[page].fields.append(group);
}

void PdfBuilder::setOutline(const QList<OutlineItem>& items)
{
    m_outline = items;
    // setOutline() and setOutlineChain() replace each other, so only the last one called is
    // written.
    m_outlineChain = 0;
}

void PdfBuilder::setOutlineChain(int levels)
{
    m_outline.clear();
    m_outlineChain = levels;
}

void PdfBuilder::addPageLabels(int firstPage, const QByteArray& style, const QString& prefix,
                               int start)
{
    m_labels.append({firstPage, style, prefix, start});
}

void PdfBuilder::addInfo(const QByteArray& key, const QString& value)
{
    m_info.append({key, value});
}

void PdfBuilder::setPageLayout(const QByteArray& name)
{
    m_pageLayout = name;
}

void PdfBuilder::setFormResources(const QByteArray& resources)
{
    m_formResources = resources;
}

void PdfBuilder::setFormAppearance(const QByteArray& appearance)
{
    m_formAppearance = appearance;
}

void PdfBuilder::addFormEntries(const QByteArray& entries)
{
    // Each call adds a leading space, so entries may be added one at a time.
    m_formEntries += ' ' + entries;
}

qreal PdfBuilder::textWidth(const QString& text, qreal fontSize)
{
    int width = 0;
    for (const QChar character : text) {
        // Codes outside 32..126 add nothing, including WinAnsi letters such as "é".
        const int index = character.unicode() - firstWidthCode;
        width += index >= 0 && index < int(helveticaWidths.size()) ? helveticaWidths.at(index) : 0;
    }
    // "Hi" at 10 pt: H is 722 and i is 222, and 944 * 10 / 1000 gives 9.44 pt.
    return width * fontSize / 1000.0;
}

qreal PdfBuilder::unicodeTextWidth(const QString& text, qreal fontSize)
{
    return PdfUnicodeFont::textWidth(text, fontSize);
}

QByteArray PdfBuilder::toPdf() const
{
    PdfObjectTable objects;
    const int catalog = objects.reserve();
    const int pageTree = objects.reserve();
    const int font = objects.add(fontObject());
    // Written only when a page uses it, so that every other file stays as it was.
    const bool hasUnicodeText = std::any_of(m_pages.cbegin(), m_pages.cend(), [](const auto& page) {
        // The same "/F2 " test chooses the page's fonts below, so the 0 kept when no page uses it
        // is never written.
        return page.content.contains("/F2 ");
    });
    const int unicodeFont = hasUnicodeText ? objects.add(m_unicodeFont.fontObject(objects)) : 0;

    // Every page's number is reserved before any page is written, so a link on page 1 can
    // reference page 5.
    QList<int> pageObjects;
    for (qsizetype index = 0; index < m_pages.size(); ++index) {
        pageObjects.append(objects.reserve());
    }

    PdfInteractiveWriter interactive(objects, font);
    QByteArray kids;
    for (qsizetype index = 0; index < m_pages.size(); ++index) {
        const PageContent& page = m_pages.at(index);
        const qreal height = page.size.height();

        QByteArray annotations;
        for (const LinkEntry& link : page.links) {
            QByteArray action;
            switch (link.kind) {
            case ActionKind::GoTo:
                action = "/S /GoTo /D " + localDestination(link.destination, pageObjects);
                break;
            case ActionKind::GoToRemote:
                action = remoteGoTo(link.target, link.destination);
                break;
            case ActionKind::Uri:
                action = "/S /URI /URI " + literalString(link.target.toLatin1());
                break;
            case ActionKind::Launch:
                action = "/S /Launch /F " + literalString(link.target.toLatin1());
                break;
            }
            const QRectF& area = link.area;
            // The y-down area is flipped to user space: its bottom becomes the rectangle's lower
            // edge. /Border [0 0 0] draws no border.
            annotations += ' '
                + ref(objects.add("<< /Type /Annot /Subtype /Link /Rect [" + number(area.left())
                                  + ' ' + number(height - area.bottom()) + ' '
                                  + number(area.right()) + ' ' + number(height - area.top())
                                  + "] /Border [0 0 0] /A << " + action + " >> >>"));
        }
        for (const Annotation& annotation : page.annotations) {
            annotations += interactive.write(annotation, height);
        }
        for (const std::variant<FormField, RadioGroup>& field : page.fields) {
            // std::visit picks the write() overload for a FormField or a RadioGroup; both are told
            // the page's own object.
            annotations += std::visit(
                [&](const auto& setup) {
                    return interactive.write(setup, pageObjects.at(index), height);
                },
                field);
        }

        QByteArray dictionary = "<< /Type /Page /Parent " + ref(pageTree) + " /MediaBox [0 0 "
            + number(page.size.width()) + ' ' + number(height) + "] /Rotate "
            + QByteArray::number(page.rotate) + page.cropBox + " /Contents ";
        // The stream is added once, and a repeat count of 3 lists its one reference three times.
        const QByteArray content = ref(objects.add(stream(page.content)));
        if (page.contentRepeats == 1) {
            dictionary += content;
        } else {
            dictionary += '[' + (content + ' ').repeated(page.contentRepeats) + ']';
        }
        // A font resource on a page without text would still be listed among the fonts.
        QByteArray fonts;
        // Content passed through addContent() that names /F1 or /F2 also gets that font.
        if (page.content.contains("/F1 ")) {
            fonts += " /F1 " + ref(font);
        }
        if (page.content.contains("/F2 ")) {
            fonts += " /F2 " + ref(unicodeFont);
        }
        QByteArray resources;
        if (!fonts.isEmpty()) {
            resources += " /Font <<" + fonts + " >>";
        }
        if (page.nestedFillDepth > 0) {
            // Each page with nested fills gets a chain of forms of its own.
            resources += " /XObject << /Fills "
                + ref(addNestedFillForms(objects, page.size, page.nestedFillWidth,
                                         page.nestedFillDepth))
                + " >>";
        }
        if (!resources.isEmpty()) {
            dictionary += " /Resources <<" + resources + " >>";
        }
        if (!annotations.isEmpty()) {
            dictionary += " /Annots [" + annotations + " ]";
        }
        objects.set(pageObjects.at(index), dictionary + " >>");
        kids += ' ' + ref(pageObjects.at(index));
    }
    // With no pages, /Kids is empty and /Count is 0.
    objects.set(pageTree,
                "<< /Type /Pages /Kids [" + kids + " ] /Count " + QByteArray::number(m_pages.size())
                    + " >>");

    QByteArray root = "<< /Type /Catalog /Pages " + ref(pageTree);
    // A chain needs a first page to point at, so it is written only when there are pages; an item
    // list is written even without them, its destinations falling back to page numbers.
    if (!m_outline.isEmpty() || (m_outlineChain > 0 && !pageObjects.isEmpty())) {
        const int outlines = objects.reserve();
        QByteArray links;
        const int count = m_outline.isEmpty()
            ? addOutlineChain(objects, m_outlineChain, outlines, pageObjects.first(), links)
            : addOutlineItems(objects, m_outline, outlines, pageObjects, links);
        objects.set(outlines,
                    "<< /Type /Outlines" + links + " /Count " + QByteArray::number(count) + " >>");
        root += " /Outlines " + ref(outlines);
    }
    if (!m_labels.isEmpty()) {
        QByteArray numbers;
        // Ranges are written in the order added, not sorted by first page.
        for (const LabelEntry& label : m_labels) {
            numbers += ' ' + QByteArray::number(label.firstPage) + " <<";
            if (!label.style.isEmpty()) {
                numbers += " /S /" + label.style;
            }
            if (!label.prefix.isEmpty()) {
                numbers += " /P " + textString(label.prefix);
            }
            numbers += " /St " + QByteArray::number(label.start) + " >>";
        }
        root += " /PageLabels << /Nums [" + numbers + " ] >>";
    }
    if (!m_pageLayout.isEmpty()) {
        root += " /PageLayout /" + m_pageLayout;
    }
    // Comes after the page loop, because the interactive writer only now has every field written
    // for the pages.
    root += interactive.acroForm(m_formResources, m_formAppearance, m_formEntries);
    objects.set(catalog, root + " >>");

    // 0 is passed on when there are no entries, for a file with no /Info.
    int info = 0;
    if (!m_info.isEmpty()) {
        QByteArray dictionary = "<<";
        for (const auto& [key, value] : m_info) {
            dictionary += " /" + key + ' ' + textString(value);
        }
        info = objects.add(dictionary + " >>");
    }

    return PdfSyntax::file(objects, catalog, info);
}

bool PdfBuilder::save(const QString& filePath) const
{
    QFile file(filePath);
    const QByteArray data = toPdf();
    // True only when the file opens and every byte of the document is written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QString PdfBuilder::saveIn(const QString& folder, const QString& name) const
{
    const QString path = folder + QLatin1Char('/') + name;
    return save(path) ? path : QString();
}

} // namespace zelmora::Test
