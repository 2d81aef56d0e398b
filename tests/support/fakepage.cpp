/*
 * Implements the test page around one mutex and one condition variable. All state sits under
 * m_mutex, and each change a waiter may need is followed by notify_all on m_changed. A held worker
 * call records itself and notifies, so a test's waitFor helper returns, then waits until the
 * matching release clears the flag. Every worker-side call runs inside an ActiveCall, and the
 * destructor releases all holds before waiting for those calls to end.
 */
#include "tests/support/fakepage.h"

#include "tests/support/testenvironment.h"

#include <chrono>

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <QTransform>

namespace zelmora::Test {

FakePage::FakePage(const QSizeF& size, const QColor& color)
    : m_size(size)
    , m_color(color)
{ }

FakePage::~FakePage()
{
    // Releasing every hold first wakes any call blocked on one; otherwise the wait for
    // m_activeCalls below would never end.
    release();
    releaseText();
    releaseElementCall();
    // Nothing holds a page a test owns: a job its item queued may start only now, and a search
    // cancelled by its view may still be at work on it; both must find the page still there. A
    // page a hold owns goes with the last job, on a pool thread, and must not wait for the pool it
    // runs on.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        settleJobsUnlessHeld();
    }
    // Each ActiveCall decrements and notifies under this mutex, so once the count reads zero no
    // worker call touches the page again.
    std::unique_lock locker(m_mutex);
    m_changed.wait(locker, [this]() { return m_activeCalls == 0; });
}

// Only a real change is reported, which keeps the environment's tally balanced: hold(), hold(),
// release() reports +1, then nothing, then -1, and releasing what was never held reports nothing.
void FakePage::noteHoldChange(bool wasHeld, bool held)
{
    if (wasHeld != held) {
        noteHeldWork(held ? 1 : -1);
    }
}

// Locks only long enough to count; the call's body locks again afterwards, so the count spans that
// body's waits.
FakePage::ActiveCall::ActiveCall(const FakePage* page)
    : m_page(page)
{
    const std::lock_guard locker(m_page->m_mutex);
    ++m_page->m_activeCalls;
}

FakePage::ActiveCall::~ActiveCall()
{
    const std::lock_guard locker(m_page->m_mutex);
    --m_page->m_activeCalls;
    m_page->m_changed.notify_all();
}

void FakePage::setColor(const QColor& color)
{
    const std::lock_guard locker(m_mutex);
    m_color = color;
}

void FakePage::setContentRect(const QRectF& contentRect)
{
    const std::lock_guard locker(m_mutex);
    m_contentRect = contentRect;
}

void FakePage::setFailing(bool failing)
{
    const std::lock_guard locker(m_mutex);
    m_failing = failing;
}

void FakePage::setSearchResults(const QList<QRectF>& results)
{
    const std::lock_guard locker(m_mutex);
    m_searchResults = results;
}

QList<QRectF> FakePage::search(const QString&, bool, bool) const
{
    // Declared before the lock so that it is destroyed after the lock is released: its destructor
    // locks the same non-recursive mutex, which the reverse order would lock twice on one thread.
    const ActiveCall call(this);
    const std::lock_guard locker(m_mutex);
    return m_searchResults;
}

void FakePage::setCharacters(const QList<Model::TextCharacter>& characters)
{
    const std::lock_guard locker(m_mutex);
    m_characters = characters;
}

int FakePage::charactersCallCount() const
{
    const std::lock_guard locker(m_mutex);
    return m_charactersCalls;
}

void FakePage::holdText()
{
    const std::lock_guard locker(m_mutex);
    noteHoldChange(m_textHeld, true);
    m_textHeld = true;
}

void FakePage::releaseText()
{
    const std::lock_guard locker(m_mutex);
    noteHoldChange(m_textHeld, false);
    m_textHeld = false;
    m_changed.notify_all();
}

// Returns false if the timeout, in milliseconds, passes first; a count already reached returns
// true at once, since wait_for checks the predicate before sleeping.
bool FakePage::waitForCharactersCalls(int count, int timeout)
{
    std::unique_lock locker(m_mutex);
    return m_changed.wait_for(locker, std::chrono::milliseconds(timeout),
                              [this, count]() { return m_charactersCalls >= count; });
}

QList<Model::TextCharacter> FakePage::characters() const
{
    const ActiveCall call(this);
    std::unique_lock locker(m_mutex);
    // Counted and announced before the hold is checked, so waitForCharactersCalls sees a held
    // call; the list is read only after the hold ends.
    ++m_charactersCalls;
    m_changed.notify_all();
    m_changed.wait(locker, [this]() { return !m_textHeld; });
    return m_characters;
}

void FakePage::hold()
{
    const std::lock_guard locker(m_mutex);
    noteHoldChange(m_held, true);
    m_held = true;
}

void FakePage::release()
{
    const std::lock_guard locker(m_mutex);
    noteHoldChange(m_held, false);
    m_held = false;
    m_changed.notify_all();
}

bool FakePage::waitForRenderCalls(int count, int timeout)
{
    std::unique_lock locker(m_mutex);
    return m_changed.wait_for(locker, std::chrono::milliseconds(timeout),
                              [this, count]() { return m_calls.size() >= count; });
}

QList<FakePage::RenderCall> FakePage::renderCalls() const
{
    const std::lock_guard locker(m_mutex);
    return m_calls;
}

int FakePage::renderCallCount() const
{
    const std::lock_guard locker(m_mutex);
    return int(m_calls.size());
}

int FakePage::endedRenderCount() const
{
    const std::lock_guard locker(m_mutex);
    return m_endedRenders;
}

void FakePage::setLinks(const QList<Model::Link>& links)
{
    const std::lock_guard locker(m_mutex);
    m_links = links;
}

void FakePage::setAnnotations(const QList<FakeAnnotation::Setup>& annotations)
{
    const std::lock_guard locker(m_mutex);
    m_annotations = annotations;
}

void FakePage::setFormFields(const QList<FakeFormField::Setup>& formFields)
{
    const std::lock_guard locker(m_mutex);
    m_formFields = formFields;
}

void FakePage::setText(const QString& text)
{
    const std::lock_guard locker(m_mutex);
    m_text = text;
}

QList<QRectF> FakePage::textRects() const
{
    const std::lock_guard locker(m_mutex);
    return m_textRects;
}

QString FakePage::text(const QRectF& rect) const
{
    const ActiveCall call(this);
    std::unique_lock locker(m_mutex);
    // Recorded before the hold and counted as ended after it, so while text is held textRects
    // shows the call but endedTextCount does not.
    m_textRects.append(rect);
    m_changed.wait(locker, [this]() { return !m_textHeld; });
    ++m_endedTexts;
    return m_text;
}

int FakePage::endedTextCount() const
{
    const std::lock_guard locker(m_mutex);
    return m_endedTexts;
}

void FakePage::setCanAddAndRemoveAnnotations(bool can)
{
    const std::lock_guard locker(m_mutex);
    m_canAddAndRemoveAnnotations = can;
}

bool FakePage::canAddAndRemoveAnnotations() const
{
    const std::lock_guard locker(m_mutex);
    return m_canAddAndRemoveAnnotations;
}

QList<FakePage::AnnotationCall> FakePage::annotationCalls() const
{
    const std::lock_guard locker(m_mutex);
    return m_annotationCalls;
}

Model::Annotation* FakePage::addTextAnnotation(const QRectF& boundary, const QColor& color)
{
    return addAnnotation(QStringLiteral("text"), boundary, color);
}

Model::Annotation* FakePage::addHighlightAnnotation(const QRectF& boundary, const QColor& color)
{
    return addAnnotation(QStringLiteral("highlight"), boundary, color);
}

// A refused call returns null and records nothing; otherwise the new FakeAnnotation is made from
// the boundary alone, so the colour shows only in annotationCalls.
Model::Annotation* FakePage::addAnnotation(const QString& kind, const QRectF& boundary,
                                           const QColor& color)
{
    const std::lock_guard locker(m_mutex);
    if (!m_canAddAndRemoveAnnotations) {
        return nullptr;
    }
    m_annotationCalls.append({kind, boundary, color});
    return new FakeAnnotation({boundary, QString(), QSize()});
}

// Only records the removal, with the annotation's boundary and no colour; the object itself is not
// deleted, and a refused removal records nothing.
void FakePage::removeAnnotation(Model::Annotation* annotation)
{
    const std::lock_guard locker(m_mutex);
    if (m_canAddAndRemoveAnnotations) {
        m_annotationCalls.append({QStringLiteral("remove"), annotation->boundary(), QColor()});
    }
}

// One kind is held at a time: holding FormFields while Links is held replaces Links, and the
// environment's tally is not raised a second time.
void FakePage::holdElementCall(ElementCall call)
{
    const std::lock_guard locker(m_mutex);
    noteHoldChange(m_heldElementCall.has_value(), true);
    m_heldElementCall = call;
}

void FakePage::releaseElementCall()
{
    const std::lock_guard locker(m_mutex);
    noteHoldChange(m_heldElementCall.has_value(), false);
    m_heldElementCall.reset();
    m_changed.notify_all();
}

bool FakePage::waitForElementCall(ElementCall call, int timeout)
{
    std::unique_lock locker(m_mutex);
    return m_changed.wait_for(locker, std::chrono::milliseconds(timeout),
                              [this, call]() { return m_elementCalls.value(call) > 0; });
}

int FakePage::elementCallCount(ElementCall call) const
{
    const std::lock_guard locker(m_mutex);
    return m_elementCalls.value(call);
}

QStringList FakePage::callOrder() const
{
    const std::lock_guard locker(m_mutex);
    return m_callOrder;
}

void FakePage::enterElementCall(ElementCall call, std::unique_lock<std::mutex>& locker) const
{
    static const QMap<ElementCall, QString> names {
        {ElementCall::Links, QStringLiteral("links")},
        {ElementCall::Annotations, QStringLiteral("annotations")},
        {ElementCall::FormFields, QStringLiteral("formFields")},
    };
    // Counted, named in callOrder and announced before the wait; the wait compares the held
    // optional with this kind, so it blocks only while this very kind is held.
    ++m_elementCalls[call];
    m_callOrder.append(names.value(call));
    m_changed.notify_all();
    m_changed.wait(locker, [this, call]() { return m_heldElementCall != call; });
}

QList<Model::Link*> FakePage::links() const
{
    const ActiveCall call(this);
    std::unique_lock locker(m_mutex);
    enterElementCall(ElementCall::Links, locker);
    QList<Model::Link*> links;
    // Read after any hold ends, so links set during a hold are the ones returned; each call makes
    // new copies, so two calls never share objects.
    for (const Model::Link& link : m_links) {
        links.append(new Model::Link(link));
    }
    return links;
}

QList<Model::Annotation*> FakePage::annotations() const
{
    const ActiveCall call(this);
    std::unique_lock locker(m_mutex);
    enterElementCall(ElementCall::Annotations, locker);
    QList<Model::Annotation*> annotations;
    for (const FakeAnnotation::Setup& setup : m_annotations) {
        annotations.append(new FakeAnnotation(setup));
    }
    return annotations;
}

QList<Model::FormField*> FakePage::formFields() const
{
    const ActiveCall call(this);
    std::unique_lock locker(m_mutex);
    enterElementCall(ElementCall::FormFields, locker);
    QList<Model::FormField*> formFields;
    for (const FakeFormField::Setup& setup : m_formFields) {
        formFields.append(new FakeFormField(setup));
    }
    return formFields;
}

QImage FakePage::render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                        const QRect& boundingRect) const
{
    const ActiveCall call(this);
    std::unique_lock locker(m_mutex);
    // Recorded and announced before the hold, so waitForRenderCalls and callOrder both see a
    // render that is still held.
    m_calls.append({horizontalResolution, verticalResolution, rotation, boundingRect});
    m_callOrder.append(QStringLiteral("render"));
    m_changed.notify_all();
    m_changed.wait(locker, [this]() { return !m_held; });
    // Held to the end, so whoever reads the count sees only renders that are done.
    ++m_endedRenders;
    if (m_failing) {
        return QImage();
    }

    // The whole page as rendered: scaled, then turned clockwise about the origin.
    QTransform transform;
    // Resolutions are per inch and page sizes in points, 72 to the inch: at 144 dpi a 612×792 page
    // scales by 2 to 1224×1584 pixels.
    transform.scale(horizontalResolution / 72.0, verticalResolution / 72.0);
    transform.rotate(90.0 * rotation);
    // A quarter turn sends the page to negative x: 612×792 at 72 dpi maps to x from -792 to 0 and
    // y from 0 to 612; toAlignedRect rounds fractional edges outwards.
    const QRect pageRect = transform.mapRect(QRectF(QPointF(), m_size)).toAlignedRect();
    // A null boundingRect asks for the whole page moved to the origin; a given one picks a part of
    // the page in that same pixel space.
    const QRect target
        = boundingRect.isNull() ? pageRect.translated(-pageRect.topLeft()) : boundingRect;

    QImage image(target.size(), QImage::Format_RGB32);
    image.fill(m_color);
    if (!m_contentRect.isNull()) {
        QPainter painter(&image);
        // The page transform applies first and this shift after it, moving the rotated page's
        // top-left, (-792, 0) above, to the origin, then the target's top-left to the image
        // corner.
        painter.translate(-target.topLeft() - pageRect.topLeft());
        painter.setTransform(transform, true);
        // contentRect holds page fractions, scaled to points here: an x of 0.5 on a 612-point-wide
        // page starts at 306.
        painter.fillRect(QRectF(m_contentRect.x() * m_size.width(),
                                m_contentRect.y() * m_size.height(),
                                m_contentRect.width() * m_size.width(),
                                m_contentRect.height() * m_size.height()),
                         Qt::black);
    }
    return image;
}

} // namespace zelmora::Test
