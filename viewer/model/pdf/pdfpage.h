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
// are read once, and so is whether the content stays within the budget of a page. The word boxes go
// through the process-wide text-box cache, whose mutex is never held together with an instance
// lock. Must be destroyed before its document.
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
    // The check stops the run of the content against the budget; Poppler's own extraction of the
    // text cannot be stopped, so it is asked once more before that begins.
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
    // Empty, and not kept, when the check stopped the reading.
    TextBoxList textBoxes(const AbortCheck& shouldAbort = AbortCheck()) const;
    // Whether the page's content stays within the budget past which it is treated as damaged:
    // its text is then empty and its renderings fail. Poppler offers no way to stop extracting
    // text, so the content is first run through a render, which stops at the budget or when
    // `shouldAbort` says so. Read once; empty, and not kept, when the check stopped it first.
    std::optional<bool> withinContentBudget(const Poppler::Page& page,
                                            const AbortCheck& shouldAbort) const;
    bool isWithinContentBudget(const Poppler::Page& page) const;

    PdfInstancePool* const m_pool;
    const int m_index;

    mutable QMutex m_readOnceMutex;
    mutable std::optional<QSizeF> m_size;
    mutable std::optional<QString> m_label;
    mutable std::optional<bool> m_withinContentBudget;
};

} // namespace zelmora::Model
