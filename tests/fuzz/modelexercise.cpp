/*
 * Opens a PDF through the PDF document factory and calls every read method of the document and of
 * each of its pages, keeping only counts for the report. Links, annotations and form fields come
 * back as raw pointers that this code then owns and deletes after use. The font model and each
 * page are held in unique_ptr. Rendering lowers the resolution for large pages so that the longest
 * side of the image stays within a fixed bound.
 */
#include "tests/fuzz/modelexercise.h"

#include "viewer/model/annotation.h"
#include "viewer/model/document.h"
#include "viewer/model/formfield.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <memory>

#include <QAbstractItemModel>
#include <QSettings>

namespace zelmora::Fuzz {

namespace {

// Dots per inch for rendering. Page sizes are in points, 72 to the inch, so a 612-point side
// renders at 612 * 36 / 72 = 306 pixels.
constexpr qreal resolution = 36.0;
// The harness bounds its own images, so that a page of absurd size tests the model, not the
// memory of the machine that runs it.
constexpr qreal largestSide = 2048.0;

// Takes ownership of each object in turn; the unique_ptr deletes it at the end of every pass of
// the loop.
template<typename T>
void deleteAll(const QList<T*>& objects)
{
    for (T* object : objects) {
        std::unique_ptr<T> owned(object);
    }
}

// Walks the outline tree with an explicit list of pending levels instead of recursion, so the
// nesting depth does not use the call stack; each entry at every depth is counted once.
int countOutline(const Model::Outline& outline)
{
    int count = 0;
    QList<const Model::Outline*> pending {&outline};
    while (!pending.isEmpty()) {
        const Model::Outline* entries = pending.takeLast();
        for (const Model::OutlineEntry& entry : *entries) {
            ++count;
            // Points into entries owned by the outline, which stays alive for the whole walk.
            pending.append(&entry.children);
        }
    }
    return count;
}

int readFonts(const Model::Document& document)
{
    // fonts() hands over a new model that this function then owns; a null model counts as zero
    // fonts.
    const std::unique_ptr<QAbstractItemModel> fonts(document.fonts());
    if (!fonts) {
        return 0;
    }
    for (int row = 0; row < fonts->rowCount(); ++row) {
        for (int column = 0; column < fonts->columnCount(); ++column) {
            // Reads every cell so that the model produces data for every font; the values
            // themselves are thrown away.
            fonts->index(row, column).data();
        }
    }
    return fonts->rowCount();
}

// Returns whether the page rendered.
bool readPage(const Model::Page& page, int& characters)
{
    const QSizeF size = page.size();
    // The results of these reads are discarded; the calls are made only so that the code behind
    // them runs.
    page.label();
    deleteAll(page.links());
    const QList<Model::Annotation*> annotations = page.annotations();
    for (const Model::Annotation* annotation : annotations) {
        annotation->boundary();
        annotation->contents();
    }
    deleteAll(annotations);
    const QList<Model::FormField*> fields = page.formFields();
    for (const Model::FormField* field : fields) {
        field->boundary();
        field->name();
    }
    deleteAll(fields);

    const QRectF whole(QPointF(), size);
    page.text(whole);
    page.textFromTextBoxes(whole);
    characters += int(page.characters().size());
    page.search(QStringLiteral("the"), false, false);

    // Worked example: a 10000-point side gives 10000 * 36 / 72 = 5000 pixels, above 2048, so
    // scaled = 36 * 2048 / 5000 = 14.7456 dpi, which brings that side down to 2048 pixels. Pages
    // below the bound keep 36 dpi.
    const qreal side = qMax(size.width(), size.height()) * resolution / 72.0;
    const qreal scaled = side > largestSide ? resolution * largestSide / side : resolution;
    // A null image counts as a page that did not render.
    return !page.render(scaled, scaled, Rotation90, QRect()).isNull();
}

} // namespace

QString exerciseModel(const QString& filePath)
{
    const QSettings settings;
    const std::unique_ptr<Model::Document> document(loadPdfDocument(filePath, settings));
    if (!document) {
        return QStringLiteral("model: not opened");
    }
    // A locked document stops the run before any page is read.
    if (document->isLocked()) {
        return QStringLiteral("model: locked");
    }

    const int pages = document->numberOfPages();
    const int entries = countOutline(document->outline());
    const int properties = int(document->properties().size());
    const int fonts = readFonts(*document);
    document->prefersContinuousMode();
    document->prefersTwoPagesLayout();

    int rendered = 0;
    int characters = 0;
    for (int index = 0; index < pages; ++index) {
        // A page that comes back null is skipped and counts as not rendered.
        const std::unique_ptr<Model::Page> page(document->page(index));
        if (page && readPage(*page, characters)) {
            ++rendered;
        }
    }

    return QStringLiteral("model: %1 pages, %2 rendered, %3 characters, %4 outline entries, "
                          "%5 properties, %6 fonts")
        .arg(pages)
        .arg(rendered)
        .arg(characters)
        .arg(entries)
        .arg(properties)
        .arg(fonts);
}

} // namespace zelmora::Fuzz
