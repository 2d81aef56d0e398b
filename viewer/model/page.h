#pragma once

#include "viewer/model/global.h"
#include "viewer/model/textcharacter.h"

#include <functional>

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace zelmora::Model {

class Annotation;
class FormField;
struct Link;

// One page of a document.
//
// Coordinates: "points" are 1/72 inch in the page's upright frame (after its own stored
// rotation), origin top-left, y downwards; "normalised" is that frame divided by the page size.
// Every operation may be called from any thread, concurrently with any other operation of the
// same document. Objects handed out are new and owned by the caller.
class Page
{
public:
    virtual ~Page() = default;

    // Size in points, width and height exchanged for pages stored with a quarter turn.
    virtual QSizeF size() const = 0;

    // Renders the page turned clockwise by `rotation`. A null `boundingRect` renders the whole
    // page; otherwise only that rectangle, in pixels of the whole rendered (rotated) page. A null
    // image means failure. Runs on worker threads and on the GUI thread.
    virtual QImage render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                          const QRect& boundingRect) const = 0;

    // Asked from the rendering thread, possibly many times a second, whether to stop drawing.
    using AbortCheck = std::function<bool()>;

    // The same rendering, stopped as soon as `shouldAbort` returns true; a stopped rendering
    // returns a null image, never a part-drawn one. Back ends that cannot stop part-way ask once
    // when they are done. An empty check renders in full.
    virtual QImage render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                          const QRect& boundingRect, const AbortCheck& shouldAbort) const
    {
        QImage image = render(horizontalResolution, verticalResolution, rotation, boundingRect);
        return shouldAbort && shouldAbort() ? QImage() : image;
    }

    // The page's own label, empty when it has none.
    virtual QString label() const = 0;

    // Link boundaries are normalised. Runs on a worker thread.
    virtual QList<Link*> links() const = 0;

    // The text inside the rectangle (points), whitespace simplified.
    virtual QString text(const QRectF& rect) const = 0;

    // The characters whose boxes meet the rectangle (points), whitespace simplified.
    virtual QString textFromTextBoxes(const QRectF& rect) const = 0;

    // Every character with its box in points, in the back end's word order, with an inserted gap
    // after every word that is followed by a space.
    virtual QList<TextCharacter> characters() const = 0;

    // The same characters, or none once `shouldAbort` returns true; back ends that cannot stop
    // part-way ask before they begin.
    virtual QList<TextCharacter> characters(const AbortCheck& shouldAbort) const
    {
        return shouldAbort && shouldAbort() ? QList<TextCharacter>() : characters();
    }

    // One rectangle in points per match; empty when there is none.
    virtual QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords) const = 0;

    // The same search, skipped with no matches when `shouldAbort` returns true once the page's
    // turn has come; back ends that take one page at a time ask after waiting for their turn.
    virtual QList<QRectF> search(const QString& text, bool matchCase, bool wholeWords,
                                 const AbortCheck& shouldAbort) const
    {
        return shouldAbort && shouldAbort() ? QList<QRectF>() : search(text, matchCase, wholeWords);
    }

    // New annotations without a parent, made on the calling thread; the caller moves them to the
    // GUI thread.
    virtual QList<Annotation*> annotations() const = 0;

    virtual bool canAddAndRemoveAnnotations() const = 0;
    virtual Annotation* addTextAnnotation(const QRectF& boundary, const QColor& color) = 0;
    virtual Annotation* addHighlightAnnotation(const QRectF& boundary, const QColor& color) = 0;
    virtual void removeAnnotation(Annotation* annotation) = 0;

    // New form fields without a parent, made on the calling thread; the caller moves them to the
    // GUI thread.
    virtual QList<FormField*> formFields() const = 0;

protected:
    Page() = default;

private:
    Q_DISABLE_COPY_MOVE(Page)
};

} // namespace zelmora::Model
