#pragma once

#include "page.h"
#include "textboxcache.h"

#include <memory>

class QMutex;

namespace Poppler {
class Page;
}

namespace zelmora::Model {

// A page over one Poppler page, which it owns; made only by PdfDocument::page.
//
// Every call into Poppler is made under the document's mutex (not owned). The word boxes go
// through the process-wide text-box cache, whose mutex is never held together with the
// document's. Must be destroyed before its document.
class PdfPage : public Page
{
public:
    PdfPage(QMutex* mutex, std::unique_ptr<Poppler::Page> page);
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

    QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords) const override;
    QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords,
                         const AbortCheck& shouldAbort) const override;

    QList<Annotation*> annotations() const override;

    bool canAddAndRemoveAnnotations() const override;
    Annotation* addTextAnnotation(const QRectF& boundary, const QColor& color) override;
    Annotation* addHighlightAnnotation(const QRectF& boundary, const QColor& color) override;
    void removeAnnotation(Annotation* annotation) override;

    QList<FormField*> formFields() const override;

private:
    TextBoxList textBoxes() const;

    QMutex* const m_mutex;
    std::unique_ptr<Poppler::Page> m_page;
};

} // namespace zelmora::Model
