/*
 * Wraps a Poppler annotation and reads it under the pool's primary mutex. createWidget picks an
 * editor by subtype and ties the editor's lifetime to this wrapper.
 */
#include "viewer/model/pdf/pdfannotation.h"

#include "viewer/model/pdf/editors/annotationwidget.h"
#include "viewer/model/pdf/editors/fileattachmentannotationwidget.h"
#include "viewer/model/pdf/pdfinstancepool.h"

#include <QMutexLocker>

#include <poppler-annotation.h>

namespace zelmora::Model {

PdfAnnotation::PdfAnnotation(PdfInstancePool* pool, std::unique_ptr<Poppler::Annotation> annotation)
    : m_pool(pool)
    , m_annotation(std::move(annotation))
{ }

PdfAnnotation::~PdfAnnotation() = default;

QRectF PdfAnnotation::boundary() const
{
    // Normalised so that width and height are never negative, whatever order Poppler gives the
    // corners in.
    const QMutexLocker locker(m_pool->primaryMutex());
    return m_annotation->boundary().normalized();
}

QString PdfAnnotation::contents() const
{
    const QMutexLocker locker(m_pool->primaryMutex());
    return m_annotation->contents();
}

// The subtype is fixed by the wrapper's class, so reading it needs no lock.
QWidget* PdfAnnotation::createWidget()
{
    QWidget* widget = nullptr;

    switch (m_annotation->subType()) {
    case Poppler::Annotation::AText:
    case Poppler::Annotation::AHighlight: {
        auto* annotationWidget = new AnnotationWidget(m_pool->primaryMutex(), m_annotation.get());
        PdfInstancePool* pool = m_pool;
        // Connected before the forwarding below, and Qt calls connections in that order, so the
        // document is marked edited before wasModified is re-emitted.
        connect(annotationWidget, &AnnotationWidget::wasModified, this,
                [pool]() { pool->markEdited(); });
        connect(annotationWidget, &AnnotationWidget::wasModified, this, &Annotation::wasModified);
        widget = annotationWidget;
        break;
    }
    case Poppler::Annotation::AFileAttachment:
        widget = new FileAttachmentAnnotationWidget(
            m_pool->primaryMutex(),
            static_cast<Poppler::FileAttachmentAnnotation*>(m_annotation.get()));
        break;
    default:
        // Returns before the destroyed connection below, which would need a widget.
        return nullptr;
    }

    // The editor holds a pointer into m_annotation, so it must go when this wrapper goes.
    connect(this, &QObject::destroyed, widget, &QObject::deleteLater);
    return widget;
}

} // namespace zelmora::Model
