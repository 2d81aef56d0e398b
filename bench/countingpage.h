#pragma once

#include "viewer/model/page.h"

namespace zelmora::Bench {

class RenderLog;

// Stands between the page items and a real model page: forwards every call, and records each
// render with its cost in the log once it has returned, so that the benchmark knows how many
// renders the pipeline made and can repeat exactly the same ones on Poppler.
//
// Owns nothing: the real page and the log must outlive it. Thread-safe as far as the real page
// is; recording is.
class CountingPage : public Model::Page
{
public:
    CountingPage(Model::Page* page, int index, RenderLog* log);

    QSizeF size() const override { return m_page->size(); }
    QImage render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                  const QRect& boundingRect) const override;
    QString label() const override { return m_page->label(); }
    QList<Model::Link*> links() const override { return m_page->links(); }
    QString text(const QRectF& rect) const override { return m_page->text(rect); }
    QString textFromTextBoxes(const QRectF& rect) const override
    {
        return m_page->textFromTextBoxes(rect);
    }
    QList<Model::TextCharacter> characters() const override { return m_page->characters(); }
    QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords) const override
    {
        return m_page->search(text, matchCase, wholeWords);
    }
    QList<Model::Annotation*> annotations() const override { return m_page->annotations(); }
    bool canAddAndRemoveAnnotations() const override
    {
        return m_page->canAddAndRemoveAnnotations();
    }
    Model::Annotation* addTextAnnotation(const QRectF& boundary, const QColor& color) override
    {
        return m_page->addTextAnnotation(boundary, color);
    }
    Model::Annotation* addHighlightAnnotation(const QRectF& boundary, const QColor& color) override
    {
        return m_page->addHighlightAnnotation(boundary, color);
    }
    void removeAnnotation(Model::Annotation* annotation) override
    {
        m_page->removeAnnotation(annotation);
    }
    QList<Model::FormField*> formFields() const override { return m_page->formFields(); }

private:
    Model::Page* const m_page;
    const int m_index;
    RenderLog* const m_log;
};

} // namespace zelmora::Bench
