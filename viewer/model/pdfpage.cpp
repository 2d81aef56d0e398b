#include "pdfpage.h"

#include "codepoints.h"
#include "imagebudget.h"
#include "link.h"
#include "messagebox.h"
#include "pdfannotation.h"
#include "pdfdestination.h"
#include "pdfformfield.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <poppler-annotation.h>
#include <poppler-form.h>
#include <poppler-qt6.h>

namespace zelmora::Model {

namespace {

// Splash aborts the process when it cannot allocate its bitmap, so images beyond what a QImage
// could hold, or beyond the budget of one image, are refused up front as failed renderings.
constexpr qint64 maximumImageDimension = 32767;

Poppler::Page::Rotation popplerRotation(Rotation rotation)
{
    switch (rotation) {
    case Rotation90:
        return Poppler::Page::Rotate90;
    case Rotation180:
        return Poppler::Page::Rotate180;
    case Rotation270:
        return Poppler::Page::Rotate270;
    default:
        return Poppler::Page::Rotate0;
    }
}

bool isRenderable(qreal width, qreal height)
{
    return width <= maximumImageDimension && height <= maximumImageDimension
        && width * height <= qreal(maximumImagePixels);
}

bool shouldAbortRender(const QVariant& payload)
{
    return (*reinterpret_cast<const Page::AbortCheck*>(payload.value<quintptr>()))();
}

QImage renderToImage(const Poppler::Page& page, qreal horizontalResolution,
                     qreal verticalResolution, const QRect& box, Rotation rotation,
                     const Page::AbortCheck& shouldAbort)
{
    if (!shouldAbort) {
        return page.renderToImage(horizontalResolution, verticalResolution, box.x(), box.y(),
                                  box.width(), box.height(), popplerRotation(rotation));
    }
    // The check outlives the call, so its address serves as the payload.
    const QImage image = page.renderToImage(
        horizontalResolution, verticalResolution, box.x(), box.y(), box.width(), box.height(),
        popplerRotation(rotation), nullptr, nullptr, shouldAbortRender,
        QVariant::fromValue(reinterpret_cast<quintptr>(&shouldAbort)));
    // Poppler returns what it had drawn when it stopped.
    return shouldAbort() ? QImage() : image;
}

Link* convertLink(const Poppler::Link& popplerLink)
{
    auto link = std::make_unique<Link>();
    link->boundary.addRect(popplerLink.linkArea().normalized());

    switch (popplerLink.linkType()) {
    case Poppler::Link::Goto: {
        const auto& gotoLink = static_cast<const Poppler::LinkGoto&>(popplerLink);
        const Poppler::LinkDestination destination = gotoLink.destination();
        link->page = qMax(1, destination.pageNumber());
        if (gotoLink.isExternal()) {
            link->urlOrFileName = gotoLink.fileName();
        } else {
            setTargetPosition(*link, destination);
        }
        break;
    }
    case Poppler::Link::Browse:
        link->urlOrFileName = static_cast<const Poppler::LinkBrowse&>(popplerLink).url();
        break;
    case Poppler::Link::Execute:
        link->urlOrFileName = static_cast<const Poppler::LinkExecute&>(popplerLink).fileName();
        break;
    default:
        return nullptr;
    }

    return link.release();
}

bool isEditableAnnotation(const Poppler::Annotation& annotation)
{
    switch (annotation.subType()) {
    case Poppler::Annotation::AText:
    case Poppler::Annotation::AHighlight:
    case Poppler::Annotation::AFileAttachment:
        return true;
    default:
        return false;
    }
}

// Visible, writable fields of the kinds that have an editing widget.
bool isEditableField(const Poppler::FormField& field)
{
    if (!field.isVisible() || field.isReadOnly()) {
        return false;
    }

    switch (field.type()) {
    case Poppler::FormField::FormText:
        return static_cast<const Poppler::FormFieldText&>(field).textType()
            != Poppler::FormFieldText::FileSelect;
    case Poppler::FormField::FormChoice:
        return true;
    case Poppler::FormField::FormButton:
        return static_cast<const Poppler::FormFieldButton&>(field).buttonType()
            != Poppler::FormFieldButton::Push;
    default:
        return false;
    }
}

} // namespace

PdfPage::PdfPage(QMutex* mutex, std::unique_ptr<Poppler::Page> page)
    : m_mutex(mutex)
    , m_page(std::move(page))
{ }

PdfPage::~PdfPage()
{
    textBoxCache().remove(this);

    const QMutexLocker locker(m_mutex);
    m_page.reset();
}

QSizeF PdfPage::size() const
{
    const QMutexLocker locker(m_mutex);
    return boundedPageSize(m_page->pageSizeF());
}

QImage PdfPage::render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                       const QRect& boundingRect) const
{
    return render(horizontalResolution, verticalResolution, rotation, boundingRect, AbortCheck());
}

QImage PdfPage::render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                       const QRect& boundingRect, const AbortCheck& shouldAbort) const
{
    const QMutexLocker locker(m_mutex);

    // A page whose box lies beyond the extents it reports draws scaled to the reported size; one
    // without area has nothing to draw.
    QSizeF size = m_page->pageSizeF();
    if (size.isEmpty()) {
        return {};
    }
    const QSizeF shown = boundedPageSize(size);
    QSizeF scale(shown.width() / size.width(), shown.height() / size.height());
    if (rotation == Rotation90 || rotation == Rotation270) {
        size.transpose();
        scale.transpose();
    }
    horizontalResolution *= scale.width();
    verticalResolution *= scale.height();

    if (boundingRect.isNull()) {
        if (!isRenderable(size.width() * horizontalResolution / 72.0,
                          size.height() * verticalResolution / 72.0)) {
            return {};
        }
        return renderToImage(*m_page, horizontalResolution, verticalResolution,
                             QRect(-1, -1, -1, -1), rotation, shouldAbort);
    }

    if (!isRenderable(boundingRect.width(), boundingRect.height())) {
        return {};
    }
    return renderToImage(*m_page, horizontalResolution, verticalResolution, boundingRect, rotation,
                         shouldAbort);
}

QString PdfPage::label() const
{
    const QMutexLocker locker(m_mutex);
    return m_page->label();
}

QList<Link*> PdfPage::links() const
{
    const QMutexLocker locker(m_mutex);

    QList<Link*> links;
    for (const std::unique_ptr<Poppler::Link>& popplerLink : m_page->links()) {
        if (Link* link = convertLink(*popplerLink)) {
            links.append(link);
        }
    }
    return links;
}

QString PdfPage::text(const QRectF& rect) const
{
    const QMutexLocker locker(m_mutex);
    return m_page->text(rect).simplified();
}

TextBoxList PdfPage::textBoxes() const
{
    TextBoxList boxes;
    if (textBoxCache().lookup(this, boxes)) {
        return boxes;
    }

    {
        const QMutexLocker locker(m_mutex);
        std::vector<std::unique_ptr<Poppler::TextBox>> textList
            = m_page->textList(Poppler::Page::Rotate0);
        boxes.reserve(qsizetype(textList.size()));
        for (std::unique_ptr<Poppler::TextBox>& box : textList) {
            boxes.append(QSharedPointer<Poppler::TextBox>(box.release()));
        }
    }

    textBoxCache().insert(this, boxes);
    return boxes;
}

// Poppler gives a word one box per character, while its text is UTF-16: a character beyond the
// Basic Multilingual Plane is two units there but has one box, so boxes are counted by code point.
// Should a word have fewer boxes than characters, Poppler answers a null box for the rest.
QString PdfPage::textFromTextBoxes(const QRectF& rect) const
{
    QString text;

    for (const QSharedPointer<Poppler::TextBox>& box : textBoxes()) {
        if (!box->boundingBox().intersects(rect)) {
            continue;
        }

        const QStringList boxCharacters = splitCodePoints(box->text());
        for (qsizetype index = 0; index < boxCharacters.size(); ++index) {
            if (box->charBoundingBox(int(index)).intersects(rect)) {
                text.append(boxCharacters.at(index));
            }
        }

        if (box->hasSpaceAfter()) {
            text.append(QLatin1Char(' '));
        }
    }

    return text.simplified();
}

QList<TextCharacter> PdfPage::characters() const
{
    QList<TextCharacter> characters;

    for (const QSharedPointer<Poppler::TextBox>& box : textBoxes()) {
        const QStringList boxCharacters = splitCodePoints(box->text());
        for (qsizetype index = 0; index < boxCharacters.size(); ++index) {
            characters.append({boxCharacters.at(index), box->charBoundingBox(int(index)), true});
        }

        if (box->hasSpaceAfter()) {
            characters.append({QStringLiteral(" "), QRectF(), false});
        }
    }

    return characters;
}

QList<QRectF> PdfPage::search(const QString& text, bool matchCase, bool wholeWords) const
{
    return search(text, matchCase, wholeWords, AbortCheck());
}

QList<QRectF> PdfPage::search(const QString& text, bool matchCase, bool wholeWords,
                              const AbortCheck& shouldAbort) const
{
    Poppler::Page::SearchFlags flags;
    if (!matchCase) {
        flags |= Poppler::Page::IgnoreCase;
    }
    if (wholeWords) {
        flags |= Poppler::Page::WholeWords;
    }

    // All matches in one call: asking for them one after another makes Poppler extract the
    // page's text again for every match, which made searching a page with many matches many
    // times slower. The matches and their order are the same.
    const QMutexLocker locker(m_mutex);
    // Searches of other pages queue on the lock; one canceled meanwhile need not extract its page.
    if (shouldAbort && shouldAbort()) {
        return {};
    }
    return m_page->search(text, flags, Poppler::Page::Rotate0);
}

QList<Annotation*> PdfPage::annotations() const
{
    const QMutexLocker locker(m_mutex);

    QList<Annotation*> annotations;
    for (std::unique_ptr<Poppler::Annotation>& annotation : m_page->annotations()) {
        if (isEditableAnnotation(*annotation)) {
            annotations.append(new PdfAnnotation(m_mutex, std::move(annotation)));
        }
    }
    return annotations;
}

// This back end only edits existing annotations. The box is shown without the document lock: it
// runs an event loop in which anything may use the document.
bool PdfPage::canAddAndRemoveAnnotations() const
{
    showInformation(nullptr, QCoreApplication::translate("Model::PdfPage", "Information"),
                    QCoreApplication::translate("Model::PdfPage",
                                                "Version 0.20.1 or higher of the Poppler library "
                                                "is required to add or remove annotations."));
    return false;
}

// Never reached after canAddAndRemoveAnnotations() said no; like every page operation they wait
// for the document nonetheless.
Annotation* PdfPage::addTextAnnotation(const QRectF&, const QColor&)
{
    const QMutexLocker locker(m_mutex);
    return nullptr;
}

Annotation* PdfPage::addHighlightAnnotation(const QRectF&, const QColor&)
{
    const QMutexLocker locker(m_mutex);
    return nullptr;
}

void PdfPage::removeAnnotation(Annotation*)
{
    const QMutexLocker locker(m_mutex);
}

QList<FormField*> PdfPage::formFields() const
{
    const QMutexLocker locker(m_mutex);

    QList<FormField*> fields;
    for (std::unique_ptr<Poppler::FormField>& field : m_page->formFields()) {
        if (isEditableField(*field)) {
            fields.append(new PdfFormField(m_mutex, std::move(field)));
        }
    }
    return fields;
}

} // namespace zelmora::Model
