#pragma once

#include "page.h"

#include <condition_variable>
#include <mutex>

#include <QColor>
#include <QList>
#include <QRect>

namespace zelmora::Test {

// A model page of a given size that renders a flat colour, with black content filling
// contentRect (page fractions) when one is set. A test can hold its rendering: render() then
// blocks, after recording the call, until release(); and it can make rendering fail. Its search
// finds the matches set with setSearchResults(), whatever the text; none at first. Its characters
// are those set with setCharacters(), none at first, and it counts the calls for them.
//
// render() and search() run on worker threads; every other method belongs to the test's thread.
class FakePage : public Model::Page
{
public:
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

    // While held, render() blocks once it has recorded its call.
    void hold();
    void release();
    // Waits until at least `count` calls have been recorded.
    bool waitForRenderCalls(int count, int timeout = 5000);
    QList<RenderCall> renderCalls() const;
    int renderCallCount() const;

    QSizeF size() const override { return m_size; }
    QImage render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                  const QRect& boundingRect) const override;
    QString label() const override { return QString(); }
    QList<Model::Link*> links() const override { return {}; }
    QString text(const QRectF&) const override { return QString(); }
    QString textFromTextBoxes(const QRectF&) const override { return QString(); }
    QList<Model::TextCharacter> characters() const override;
    QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords) const override;
    QList<Model::Annotation*> annotations() const override { return {}; }
    bool canAddAndRemoveAnnotations() const override { return false; }
    Model::Annotation* addTextAnnotation(const QRectF&, const QColor&) override { return nullptr; }
    Model::Annotation* addHighlightAnnotation(const QRectF&, const QColor&) override
    {
        return nullptr;
    }
    void removeAnnotation(Model::Annotation*) override { }
    QList<Model::FormField*> formFields() const override { return {}; }

private:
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
    bool m_held = false;
    mutable QList<RenderCall> m_calls;
};

} // namespace zelmora::Test
