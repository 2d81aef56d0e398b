#pragma once

#include "formfield.h"

#include <memory>

class QMutex;

namespace Poppler {
class FormField;
}

namespace zelmora::Model {

// A visible, writable form field over a Poppler form field, which it owns.
//
// Made by PdfPage::formFields without a parent on the thread that asks; used on the GUI thread
// after its owner has moved it there. Calls into Poppler are made under the document's mutex
// (not owned); the destructor takes no lock. `boundary` is normalised.
class PdfFormField : public FormField
{
    Q_OBJECT

public:
    PdfFormField(QMutex* mutex, std::unique_ptr<Poppler::FormField> field);
    ~PdfFormField() override;

    QRectF boundary() const override;
    QString name() const override;

    // Null for file-select text fields, push buttons and signatures. Unlike an annotation's, the
    // widget is not tied to this field's lifetime: whoever takes it deletes it.
    QWidget* createWidget() override;

private:
    QMutex* const m_mutex;
    std::unique_ptr<Poppler::FormField> m_field;
};

} // namespace zelmora::Model
