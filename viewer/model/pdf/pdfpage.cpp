#include "viewer/model/pdf/pdfpage.h"

#include "common/messagebox.h"
#include "viewer/model/imagebudget.h"
#include "viewer/model/link.h"
#include "viewer/model/pdf/codepoints.h"
#include "viewer/model/pdf/content/contentcost.h"
#include "viewer/model/pdf/pdfannotation.h"
#include "viewer/model/pdf/pdfdestination.h"
#include "viewer/model/pdf/pdfformfield.h"
#include "viewer/model/pdf/pdfinstancepool.h"

#include <atomic>

#include <QCoreApplication>
#include <QMutexLocker>

#include <poppler-annotation.h>
#include <poppler-form.h>
#include <poppler-qt6.h>

namespace zelmora::Model {

namespace {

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

// Splash aborts the process when it cannot allocate its bitmap, so images beyond what a QImage
// could hold, or beyond the budget of one image, are refused up front as failed renderings.
bool isRenderable(qreal width, qreal height)
{
    return width <= maximumImageDimension && height <= maximumImageDimension
        && width * height <= qreal(maximumImagePixels);
}

std::atomic<quint64> abortChecksAsked {0};
std::atomic<quint64> abortChecksStopped {0};

// Poppler polls a render's abort check about every ten operators of a content stream (though
// not inside a form XObject of ten operators or fewer, where it starts counting anew). Before a
// page is drawn its content is counted against ContentCost's budget; the polls hold a render to
// the same budget where the content could not be counted.
constexpr int maximumContentPolls = int(ContentCost::maximumOperations / 10);

// The polls of one render, against the budget and the caller's check.
struct RenderWatch
{
    const Page::AbortCheck& shouldAbort;
    int polls = 0;

    bool isOverBudget() const { return polls > maximumContentPolls; }
};

bool shouldAbortRender(const QVariant& payload)
{
    auto* const watch = reinterpret_cast<RenderWatch*>(payload.value<quintptr>());
    ++watch->polls;
    if (watch->isOverBudget())
        return true;
    if (!watch->shouldAbort)
        return false;
    // Only the caller's own check is counted, which is what abortCheckCounts() reports.
    const bool abort = watch->shouldAbort();
    abortChecksAsked.fetch_add(1, std::memory_order_relaxed);
    if (abort)
        abortChecksStopped.fetch_add(1, std::memory_order_relaxed);
    return abort;
}

// A null image when the render was aborted or its page ran over the content budget, which
// `overBudget` then tells.
QImage renderToImage(const Poppler::Page& page, qreal horizontalResolution,
                     qreal verticalResolution, const QRect& box, Rotation rotation,
                     const Page::AbortCheck& shouldAbort, bool* overBudget = nullptr)
{
    RenderWatch watch {shouldAbort};
    // The watch outlives the call, so its address serves as the payload.
    const QImage image = page.renderToImage(
        horizontalResolution, verticalResolution, box.x(), box.y(), box.width(), box.height(),
        popplerRotation(rotation), nullptr, nullptr, shouldAbortRender,
        QVariant::fromValue(reinterpret_cast<quintptr>(&watch)));
    if (overBudget != nullptr) {
        *overBudget = watch.isOverBudget();
    }
    // Poppler returns what it had drawn when it stopped.
    return watch.isOverBudget() || (shouldAbort && shouldAbort()) ? QImage() : image;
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

// Typing into a text field makes Poppler lay its text out again at the size its default
// appearance asks for, and no layout is sane at an absurd size such as the -1e30 of a hostile
// file. The form check finds the size a field inherits and mends it in a repaired copy, or
// refuses the field where it may not; only where no check could read the form is Poppler's own
// answer the guide, which knows only a default appearance on the widget itself. Zero is
// Poppler's automatic size.
bool mayBeTyped(const Poppler::FormFieldText& field, const FormVerdict& verdict)
{
    // Poppler walks the field's parents for its name: asked only where a name is to be found.
    if (!verdict.refusedTextFields.isEmpty()
        && verdict.refusedTextFields.contains(field.fullyQualifiedName())) {
        return false;
    }
    if (verdict.formRead) {
        return true;
    }
    const double size = field.getFontSize();
    return size >= 0.0 && size <= 1000.0;
}

// Visible, writable fields of the kinds that have an editing widget; a text field only when
// Poppler can write it.
bool isEditableField(const Poppler::FormField& field, const FormVerdict& verdict)
{
    if (!field.isVisible() || field.isReadOnly()) {
        return false;
    }

    switch (field.type()) {
    case Poppler::FormField::FormText: {
        const auto& text = static_cast<const Poppler::FormFieldText&>(field);
        return text.textType() != Poppler::FormFieldText::FileSelect && mayBeTyped(text, verdict);
    }
    case Poppler::FormField::FormChoice:
        return true;
    case Poppler::FormField::FormButton:
        return static_cast<const Poppler::FormFieldButton&>(field).buttonType()
            != Poppler::FormFieldButton::Push;
    default:
        return false;
    }
}

// A page that Poppler cannot read is shown blank at the size of a letter page, which is what
// Poppler assumes for a page without a media box.
const QSizeF unreadablePageSize(612.0, 792.0);

// The value once read, else what `read` returns, kept. Two threads may both read a value not yet
// kept; they read the same. The mutex is not held while reading, which leases an instance.
template<typename T, typename Read>
T readOnce(QMutex& mutex, std::optional<T>& value, const Read& read)
{
    {
        const QMutexLocker locker(&mutex);
        if (value) {
            return *value;
        }
    }
    const T result = read();
    const QMutexLocker locker(&mutex);
    value = result;
    return result;
}

// Draws one pixel of the page at the lowest resolution, which runs the whole of its content
// against the budget without the cost of a real image: for a page whose content could not be
// counted. Empty when `shouldAbort` stopped it first.
std::optional<bool> probeContentBudget(const Poppler::Page& page,
                                       const Page::AbortCheck& shouldAbort)
{
    bool overBudget = false;
    renderToImage(page, 1.0, 1.0, QRect(0, 0, 1, 1), Rotation0, shouldAbort, &overBudget);
    if (!overBudget && shouldAbort && shouldAbort()) {
        return std::nullopt;
    }
    return !overBudget;
}

} // namespace

PdfPage::PdfPage(PdfInstancePool* pool, int index)
    : m_pool(pool)
    , m_index(index)
{ }

PdfPage::~PdfPage()
{
    textBoxCache().remove(this);
}

QSizeF PdfPage::size() const
{
    return readOnce(m_readOnceMutex, m_size, [this] {
        const PdfInstancePool::Lease lease = m_pool->acquireAnyForFacts();
        const Poppler::Page* page = lease.page(m_index);
        return page != nullptr ? boundedPageSize(page->pageSizeF()) : unreadablePageSize;
    });
}

PdfPage::Verdict PdfPage::contentVerdict(ContentUse use, const AbortCheck& shouldAbort) const
{
    const PdfContentCosts::Count count = m_pool->contentCost(m_index, shouldAbort);
    switch (count.outcome) {
    case PdfContentCosts::Outcome::Counted: {
        const bool allowed
            = use == ContentUse::Text ? count.cost.allowsText() : count.cost.allowsDrawing();
        return allowed ? Verdict::Allowed : Verdict::Refused;
    }
    case PdfContentCosts::Outcome::Stopped:
        return Verdict::Stopped;
    case PdfContentCosts::Outcome::Uncounted:
        break;
    }
    return Verdict::Uncounted;
}

std::optional<bool> PdfPage::mayReadText(Verdict verdict, const Poppler::Page& page,
                                         const AbortCheck& shouldAbort) const
{
    switch (verdict) {
    case Verdict::Allowed:
        return true;
    case Verdict::Refused:
        return false;
    case Verdict::Stopped:
        return std::nullopt;
    case Verdict::Uncounted:
        break;
    }
    {
        const QMutexLocker locker(&m_readOnceMutex);
        if (m_withinContentBudget) {
            return m_withinContentBudget;
        }
    }
    const std::optional<bool> probed = probeContentBudget(page, shouldAbort);
    if (probed) {
        const QMutexLocker locker(&m_readOnceMutex);
        m_withinContentBudget = probed;
    }
    return probed;
}

QImage PdfPage::render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                       const QRect& boundingRect) const
{
    return render(horizontalResolution, verticalResolution, rotation, boundingRect, AbortCheck());
}

// The content is counted before Poppler is asked, since Poppler cannot be stopped inside the small
// forms that a hostile page draws millions of times.
QImage PdfPage::render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                       const QRect& boundingRect, const AbortCheck& shouldAbort) const
{
    const Verdict verdict = contentVerdict(ContentUse::Drawing, shouldAbort);
    if (verdict == Verdict::Refused || verdict == Verdict::Stopped) {
        return {};
    }
    const PdfInstancePool::Lease lease = m_pool->acquireAny(shouldAbort);
    const Poppler::Page* page = lease.page(m_index);
    if (page == nullptr) {
        return {};
    }

    // A page whose box lies beyond the extents it reports draws scaled to the reported size; one
    // without area has nothing to draw.
    QSizeF size = page->pageSizeF();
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
    } else if (!isRenderable(boundingRect.width(), boundingRect.height())) {
        return {};
    }

    // A page found damaged is not run again; one drawn within the budget may be read as well.
    {
        const QMutexLocker locker(&m_readOnceMutex);
        if (m_withinContentBudget == false) {
            return {};
        }
    }
    bool overBudget = false;
    const QImage image = renderToImage(*page, horizontalResolution, verticalResolution,
                                       boundingRect.isNull() ? QRect(-1, -1, -1, -1) : boundingRect,
                                       rotation, shouldAbort, &overBudget);
    if (overBudget || !image.isNull()) {
        const QMutexLocker locker(&m_readOnceMutex);
        m_withinContentBudget = !overBudget;
    }
    return image;
}

QString PdfPage::label() const
{
    return readOnce(m_readOnceMutex, m_label, [this] {
        const PdfInstancePool::Lease lease = m_pool->acquireAnyForFacts();
        const Poppler::Page* page = lease.page(m_index);
        return page != nullptr ? page->label() : QString();
    });
}

QList<Link*> PdfPage::links() const
{
    const PdfInstancePool::Lease lease = m_pool->acquireAny();
    Poppler::Page* page = lease.page(m_index);
    if (page == nullptr) {
        return {};
    }

    QList<Link*> links;
    for (const std::unique_ptr<Poppler::Link>& popplerLink : page->links()) {
        if (Link* link = convertLink(*popplerLink)) {
            links.append(link);
        }
    }
    return links;
}

QString PdfPage::text(const QRectF& rect) const
{
    const Verdict verdict = contentVerdict(ContentUse::Text, AbortCheck());
    if (verdict == Verdict::Refused) {
        return {};
    }
    const PdfInstancePool::Lease lease = m_pool->acquireAny();
    const Poppler::Page* page = lease.page(m_index);
    return page != nullptr && mayReadText(verdict, *page, AbortCheck()).value_or(false)
        ? page->text(rect).simplified()
        : QString();
}

TextBoxList PdfPage::textBoxes(const AbortCheck& shouldAbort) const
{
    TextBoxList boxes;
    if (textBoxCache().lookup(this, boxes)) {
        return boxes;
    }

    const Verdict verdict = contentVerdict(ContentUse::Text, shouldAbort);
    if (verdict == Verdict::Stopped) {
        return {};
    }
    if (verdict != Verdict::Refused) {
        const PdfInstancePool::Lease lease = m_pool->acquireAny(shouldAbort);
        const Poppler::Page* page = lease.page(m_index);
        if (page == nullptr) {
            return {};
        }
        const std::optional<bool> readable = mayReadText(verdict, *page, shouldAbort);
        if (!readable || (shouldAbort && shouldAbort())) {
            return {};
        }
        if (*readable) {
            std::vector<std::unique_ptr<Poppler::TextBox>> textList
                = page->textList(Poppler::Page::Rotate0);
            boxes.reserve(qsizetype(textList.size()));
            for (std::unique_ptr<Poppler::TextBox>& box : textList) {
                boxes.append(QSharedPointer<Poppler::TextBox>(box.release()));
            }
        }
    }

    // A damaged page has no text; that is kept like any other.
    textBoxCache().insert(this, boxes);
    return boxes;
}

// Poppler gives a word one box per character, while its text is UTF-16: a character beyond the
// Basic Multilingual Plane is two units there but has one box, so boxes are counted by code point.
// Should a word have fewer boxes than characters, Poppler answers a null box for the rest.
// The last word of a line has no space after it, nor a next word: the line's end parts it from
// the next line's first word as a space does.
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

        if (box->hasSpaceAfter() || box->nextWord() == nullptr) {
            text.append(QLatin1Char(' '));
        }
    }

    return text.simplified();
}

QList<TextCharacter> PdfPage::characters() const
{
    return characters(AbortCheck());
}

QList<TextCharacter> PdfPage::characters(const AbortCheck& shouldAbort) const
{
    QList<TextCharacter> characters;

    for (const QSharedPointer<Poppler::TextBox>& box : textBoxes(shouldAbort)) {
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

PdfPage::AbortCheckCounts PdfPage::abortCheckCounts()
{
    return {abortChecksAsked.load(std::memory_order_relaxed),
            abortChecksStopped.load(std::memory_order_relaxed)};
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

    // The page under way when a search is canceled is still searched to its end: the check is
    // asked only once the page's turn has come.
    const Verdict verdict = contentVerdict(ContentUse::Text, AbortCheck());
    if (verdict == Verdict::Refused) {
        return {};
    }
    // All matches in one call: asking for them one after another makes Poppler extract the
    // page's text again for every match, which made searching a page with many matches many
    // times slower. The matches and their order are the same.
    const PdfInstancePool::Lease lease = m_pool->acquireAny(shouldAbort);
    // Searches of other pages queue for an instance; one canceled meanwhile need not extract its
    // page.
    const Poppler::Page* page = lease.page(m_index);
    if (page == nullptr || (shouldAbort && shouldAbort())
        || !mayReadText(verdict, *page, AbortCheck()).value_or(false)) {
        return {};
    }
    return page->search(text, flags, Poppler::Page::Rotate0);
}

QList<Annotation*> PdfPage::annotations() const
{
    const PdfInstancePool::Lease lease = m_pool->acquirePrimary();
    Poppler::Page* page = lease.page(m_index);
    if (page == nullptr) {
        return {};
    }

    QList<Annotation*> annotations;
    for (std::unique_ptr<Poppler::Annotation>& annotation : page->annotations()) {
        if (isEditableAnnotation(*annotation)) {
            annotations.append(new PdfAnnotation(m_pool, std::move(annotation)));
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

// Never reached after canAddAndRemoveAnnotations() said no; like every edit they wait for the
// primary instance nonetheless.
Annotation* PdfPage::addTextAnnotation(const QRectF&, const QColor&)
{
    const PdfInstancePool::Lease lease = m_pool->acquirePrimary();
    return nullptr;
}

Annotation* PdfPage::addHighlightAnnotation(const QRectF&, const QColor&)
{
    const PdfInstancePool::Lease lease = m_pool->acquirePrimary();
    return nullptr;
}

void PdfPage::removeAnnotation(Annotation*)
{
    const PdfInstancePool::Lease lease = m_pool->acquirePrimary();
}

QList<FormField*> PdfPage::formFields() const
{
    const PdfInstancePool::Lease lease = m_pool->acquirePrimary();
    Poppler::Page* page = lease.page(m_index);
    if (page == nullptr) {
        return {};
    }

    const FormVerdict verdict = m_pool->formVerdict();
    if (verdict.fieldsLoop) {
        return {};
    }
    QList<FormField*> fields;
    for (std::unique_ptr<Poppler::FormField>& field : page->formFields()) {
        if (isEditableField(*field, verdict)) {
            fields.append(new PdfFormField(m_pool, std::move(field)));
        }
    }
    return fields;
}

} // namespace zelmora::Model
