#pragma once

#include "viewer/model/annotation.h"

#include <memory>

namespace Poppler {
class Annotation;
}

namespace zelmora::Model {

class PdfInstancePool;

// A note, highlight or file-attachment annotation over a Poppler annotation, which it owns.
//
// Made by PdfPage::annotations without a parent on the thread that asks; used on the GUI thread
// after its owner has moved it there. It belongs to the primary instance of the document's pool
// (not owned): calls into Poppler are made under its mutex, and an edit marks the document edited
// before it is reported. The destructor takes no lock. `boundary` is normalised.
class PdfAnnotation : public Annotation
{
    Q_OBJECT

public:
    PdfAnnotation(PdfInstancePool* pool, std::unique_ptr<Poppler::Annotation> annotation);
    ~PdfAnnotation() override;

    QRectF boundary() const override;
    QString contents() const override;

    // The widget is deleted soon after this annotation, even while its overlay still holds it,
    // because it points into the annotation.
    QWidget* createWidget() override;

private:
    PdfInstancePool* const m_pool;
    std::unique_ptr<Poppler::Annotation> m_annotation;
};

} // namespace zelmora::Model
