#pragma once

#include "annotation.h"

#include <memory>

class QMutex;

namespace Poppler {
class Annotation;
}

namespace zelmora::Model {

// A note, highlight or file-attachment annotation over a Poppler annotation, which it owns.
//
// Made by PdfPage::annotations without a parent on the thread that asks; used on the GUI thread
// after its owner has moved it there. Calls into Poppler are made under the document's mutex
// (not owned); the destructor takes no lock. `boundary` is normalised.
class PdfAnnotation : public Annotation
{
    Q_OBJECT

public:
    PdfAnnotation(QMutex* mutex, std::unique_ptr<Poppler::Annotation> annotation);
    ~PdfAnnotation() override;

    QRectF boundary() const override;
    QString contents() const override;

    // The widget is deleted soon after this annotation, even while its overlay still holds it,
    // because it points into the annotation.
    QWidget* createWidget() override;

private:
    QMutex* const m_mutex;
    std::unique_ptr<Poppler::Annotation> m_annotation;
};

} // namespace zelmora::Model
