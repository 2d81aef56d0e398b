#pragma once

#include "viewer/model/formfield.h"

#include <memory>

namespace Poppler {
class FormField;
}

namespace zelmora::Model {

class PdfInstancePool;

// A visible, writable form field over a Poppler form field, which it owns.
//
// Made by PdfPage::formFields without a parent on the thread that asks; used on the GUI thread
// after its owner has moved it there. It belongs to the primary instance of the document's pool
// (not owned): calls into Poppler are made under its mutex, and an edit marks the document edited
// before it is reported. The destructor takes no lock. `boundary` is normalised.
class PdfFormField : public FormField
{
    Q_OBJECT

public:
    PdfFormField(PdfInstancePool* pool, std::unique_ptr<Poppler::FormField> field);
    ~PdfFormField() override;

    QRectF boundary() const override;
    QString name() const override;

    // Null for file-select text fields, push buttons and signatures. Unlike an annotation's, the
    // widget is not tied to this field's lifetime: whoever takes it deletes it.
    QWidget* createWidget() override;

private:
    PdfInstancePool* const m_pool;
    std::unique_ptr<Poppler::FormField> m_field;
};

} // namespace zelmora::Model
