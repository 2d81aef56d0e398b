#pragma once

#include "tests/support/fakeannotation.h"
#include "tests/support/fakeformfield.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"

#include <condition_variable>
#include <mutex>
#include <optional>

#include <QColor>
#include <QList>
#include <QMap>
#include <QRect>
#include <QStringList>

namespace zelmora::Test {

// A model page of a given size that renders a flat colour, with black content filling
// contentRect (page fractions) when one is set. A test can hold its rendering: render() then
// blocks, after recording the call, until release(); and it can make rendering fail. Its search
// finds the matches set with setSearchResults(), whatever the text; none at first. Its characters
// are those set with setCharacters(), none at first, and it counts the calls for them. A test can
// hold its characters and its text like a render, as Poppler holds a hostile page's text.
//
// Its links, annotations and form fields are those set, none at first: each call hands out new
// objects made from them. A test can hold one of those three calls like a render. Its text is the
// one set with setText(), whatever the rectangle, which it records. Adding and removing
// annotations is refused until allowed with setCanAddAndRemoveAnnotations(); then added
// annotations are new FakeAnnotations at the boundary asked for, and every addition and removal
// is recorded.
//
// render(), search(), characters(), text() and the element calls run on worker threads; every
// other method belongs to the test's thread. Destroyed on the test's thread, it first waits for
// the program's pools, since a job an item queued on it may not have started yet, and a search
// its view cancelled may not have ended; not while the test holds work on purpose (a held call of
// any page, a gated pool), which that wait would wait for.
class FakePage : public Model::Page
{
public:
    enum class ElementCall { Links, Annotations, FormFields };

    struct AnnotationCall
    {
        // "text", "highlight" or "remove".
        QString kind;
        QRectF boundary;
        QColor color;
    };

    struct RenderCall
    {
        qreal horizontalResolution = 0.0;
        qreal verticalResolution = 0.0;
        Rotation rotation = Rotation0;
        QRect rect;
    };

    explicit FakePage(const QSizeF& size = QSizeF(612.0, 792.0), const QColor& color = Qt::white);
    ~FakePage() override;

    void setColor(const QColor& color);
    void setContentRect(const QRectF& contentRect);
    void setFailing(bool failing);
    void setSearchResults(const QList<QRectF>& results);
    void setCharacters(const QList<Model::TextCharacter>& characters);
    int charactersCallCount() const;
    // While held, characters() and text() block once they have counted or recorded their call.
    void holdText();
    void releaseText();
    // Waits until characters() has been called at least `count` times.
    bool waitForCharactersCalls(int count, int timeout = 5000);
    // Calls of text() that have returned.
    int endedTextCount() const;

    void setLinks(const QList<Model::Link>& links);
    void setAnnotations(const QList<FakeAnnotation::Setup>& annotations);
    void setFormFields(const QList<FakeFormField::Setup>& formFields);
    void setText(const QString& text);
    QList<QRectF> textRects() const;
    void setCanAddAndRemoveAnnotations(bool can);
    QList<AnnotationCall> annotationCalls() const;

    // While held, the element call blocks once it has been counted.
    void holdElementCall(ElementCall call);
    void releaseElementCall();
    // Waits until the element call has been entered at least once.
    bool waitForElementCall(ElementCall call, int timeout = 5000);
    int elementCallCount(ElementCall call) const;
    // "render", "links", "annotations" and "formFields" in the order in which the calls began.
    QStringList callOrder() const;

    // While held, render() blocks once it has recorded its call.
    void hold();
    void release();
    // Waits until at least `count` calls have been recorded.
    bool waitForRenderCalls(int count, int timeout = 5000);
    QList<RenderCall> renderCalls() const;
    int renderCallCount() const;
    // Renders that have recorded their call and drawn their image.
    int endedRenderCount() const;

    QSizeF size() const override { return m_size; }
    QImage render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                  const QRect& boundingRect) const override;
    QString label() const override { return QString(); }
    QList<Model::Link*> links() const override;
    QString text(const QRectF& rect) const override;
    QString textFromTextBoxes(const QRectF&) const override { return QString(); }
    QList<Model::TextCharacter> characters() const override;
    QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords) const override;
    QList<Model::Annotation*> annotations() const override;
    bool canAddAndRemoveAnnotations() const override;
    Model::Annotation* addTextAnnotation(const QRectF& boundary, const QColor& color) override;
    Model::Annotation* addHighlightAnnotation(const QRectF& boundary, const QColor& color) override;
    void removeAnnotation(Model::Annotation* annotation) override;
    QList<Model::FormField*> formFields() const override;

private:
    // Tells the test environment of a hold taken or let go of; under the page's lock.
    static void noteHoldChange(bool wasHeld, bool held);

    // A call from a worker thread, under way from its construction until after the call has let
    // go of the page's lock: the page's destruction waits for it, since jobs no longer keep a page
    // that nobody adopted alive.
    class ActiveCall
    {
    public:
        explicit ActiveCall(const FakePage* page);
        ~ActiveCall();

    private:
        Q_DISABLE_COPY_MOVE(ActiveCall)

        const FakePage* const m_page;
    };

    // Counts the call and blocks while it is held; called with the lock taken.
    void enterElementCall(ElementCall call, std::unique_lock<std::mutex>& locker) const;
    Model::Annotation* addAnnotation(const QString& kind, const QRectF& boundary,
                                     const QColor& color);

    const QSizeF m_size;

    // Standard primitives, which ThreadSanitizer sees through.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QColor m_color;
    QRectF m_contentRect;
    bool m_failing = false;
    QList<QRectF> m_searchResults;
    QList<Model::TextCharacter> m_characters;
    mutable int m_charactersCalls = 0;
    bool m_textHeld = false;
    bool m_held = false;
    mutable QList<RenderCall> m_calls;
    mutable int m_endedRenders = 0;

    QList<Model::Link> m_links;
    QList<FakeAnnotation::Setup> m_annotations;
    QList<FakeFormField::Setup> m_formFields;
    QString m_text;
    mutable QList<QRectF> m_textRects;
    mutable int m_endedTexts = 0;
    bool m_canAddAndRemoveAnnotations = false;
    QList<AnnotationCall> m_annotationCalls;
    std::optional<ElementCall> m_heldElementCall;
    mutable QMap<ElementCall, int> m_elementCalls;
    mutable QStringList m_callOrder;
    mutable int m_activeCalls = 0;
};

} // namespace zelmora::Test
