#pragma once

#include "viewer/model/page.h"
#include "viewer/model/pdf/textboxcache.h"

#include <optional>

#include <QMutex>

namespace Poppler {
class Page;
}

namespace zelmora::Model {

class PdfInstancePool;

// One page of a PdfDocument, made only by PdfDocument::page.
//
// Holds no Poppler object: every operation leases an instance of the document's pool (not
// owned), which makes its Poppler page when first asked. Reading operations take any instance;
// annotations and form fields come from the primary, where edits are made. The size and label
// are read once. Before Poppler draws the page or reads its text, the pool's count of the page's
// content (made once, with qpdf) must allow it: past its budget the page is treated as damaged,
// its renderings fail and it has no text. The word boxes go through the process-wide text-box
// cache, whose mutex is never held together with an instance lock. Must be destroyed before its
// document.
class PdfPage : public Page
{
public:
    PdfPage(PdfInstancePool* pool, int index);
    ~PdfPage() override;

    QSizeF size() const override;

    QImage render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                  const QRect& boundingRect) const override;
    // Poppler polls the check between the drawing operations of the page's content.
    QImage render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                  const QRect& boundingRect, const AbortCheck& shouldAbort) const override;

    QString label() const override;

    QList<Link*> links() const override;

    QString text(const QRectF& rect) const override;
    QString textFromTextBoxes(const QRectF& rect) const override;
    QList<TextCharacter> characters() const override;
    // The check stops the count of the content against the budget; Poppler's own extraction of
    // the text cannot be stopped, so it is asked once more before that begins.
    QList<TextCharacter> characters(const AbortCheck& shouldAbort) const override;

    QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords) const override;
    QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords,
                         const AbortCheck& shouldAbort) const override;

    QList<Annotation*> annotations() const override;

    bool canAddAndRemoveAnnotations() const override;
    Annotation* addTextAnnotation(const QRectF& boundary, const QColor& color) override;
    Annotation* addHighlightAnnotation(const QRectF& boundary, const QColor& color) override;
    void removeAnnotation(Annotation* annotation) override;

    QList<FormField*> formFields() const override;

    // Over every page of the process: how often Poppler has asked a rendering whether to stop, and
    // how often the answer was yes. Read by tests, which see from them that a rendering is under
    // way inside a page and that a cancel stopped it there rather than at its end.
    struct AbortCheckCounts
    {
        quint64 asked = 0;
        quint64 stopped = 0;
    };
    static AbortCheckCounts abortCheckCounts();

private:
    enum class ContentUse { Drawing, Text };
    // What the count of the page's content (PdfContentCosts) says about one use of it.
    enum class Verdict { Allowed, Refused, Stopped, Uncounted };

    // Empty, and not kept, when the check stopped the reading.
    TextBoxList textBoxes(const AbortCheck& shouldAbort = AbortCheck()) const;
    // Runs on the calling thread, before any lease is taken.
    Verdict contentVerdict(ContentUse use, const AbortCheck& shouldAbort) const;
    // Whether the leased page's text may be read after the verdict of its count. Where the content
    // could not be counted, the page is run once through a render against the budget, which stops
    // at it or when `shouldAbort` says so; a render of the whole content within the budget tells
    // the same. Empty, and not kept, when the check stopped it first.
    std::optional<bool> mayReadText(Verdict verdict, const Poppler::Page& page,
                                    const AbortCheck& shouldAbort) const;

    PdfInstancePool* const m_pool;
    const int m_index;

    mutable QMutex m_readOnceMutex;
    mutable std::optional<QSizeF> m_size;
    mutable std::optional<QString> m_label;
    // Only for a page whose content could not be counted.
    mutable std::optional<bool> m_withinContentBudget;
};

} // namespace zelmora::Model
