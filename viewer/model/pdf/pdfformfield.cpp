/*
 * Wraps one Poppler form field for the viewer: its rectangle and name are read under the mutex of
 * the pool's primary instance, and createWidget picks an editing widget by the field's type and
 * subtype. Each widget gets the primary's mutex and the Poppler field, and its wasModified signal
 * first marks the pool edited and then is passed on as the field's own wasModified.
 */
#include "viewer/model/pdf/pdfformfield.h"

#include "viewer/model/pdf/editors/checkboxchoicefieldwidget.h"
#include "viewer/model/pdf/editors/comboboxchoicefieldwidget.h"
#include "viewer/model/pdf/editors/listboxchoicefieldwidget.h"
#include "viewer/model/pdf/editors/multilinetextfieldwidget.h"
#include "viewer/model/pdf/editors/normaltextfieldwidget.h"
#include "viewer/model/pdf/editors/radiochoicefieldwidget.h"
#include "viewer/model/pdf/pdfinstancepool.h"

#include <QMutexLocker>

#include <poppler-form.h>

namespace zelmora::Model {

namespace {

// A new editing widget whose changes the form field reports as its own, once the pool reads every
// page from the instance that holds them.
template<typename Widget, typename Field>
QWidget* createEditor(PdfInstancePool* pool, Field* field, FormField* formField)
{
    auto* widget = new Widget(pool->primaryMutex(), field);
    // Qt calls slots of one signal in the order they were connected, so the pool is already edited
    // when the field's listeners hear of it; from then on leaseAny gives out only the primary,
    // which holds the change. With formField as context, both connections end when the field is
    // destroyed, even if the widget lives on.
    QObject::connect(widget, &Widget::wasModified, formField, [pool]() { pool->markEdited(); });
    QObject::connect(widget, &Widget::wasModified, formField, &FormField::wasModified);
    return widget;
}

QWidget* createTextEditor(PdfInstancePool* pool, Poppler::FormFieldText* field,
                          FormField* formField)
{
    switch (field->textType()) {
    case Poppler::FormFieldText::Normal:
        return createEditor<NormalTextFieldWidget>(pool, field, formField);
    case Poppler::FormFieldText::Multiline:
        return createEditor<MultilineTextFieldWidget>(pool, field, formField);
    // File-select text fields fall here and get no editor.
    default:
        return nullptr;
    }
}

QWidget* createChoiceEditor(PdfInstancePool* pool, Poppler::FormFieldChoice* field,
                            FormField* formField)
{
    switch (field->choiceType()) {
    case Poppler::FormFieldChoice::ComboBox:
        return createEditor<ComboBoxChoiceFieldWidget>(pool, field, formField);
    case Poppler::FormFieldChoice::ListBox:
        return createEditor<ListBoxChoiceFieldWidget>(pool, field, formField);
    }
    // A choice type outside the two handled cases gets no editor.
    return nullptr;
}

QWidget* createButtonEditor(PdfInstancePool* pool, Poppler::FormFieldButton* field,
                            FormField* formField)
{
    switch (field->buttonType()) {
    case Poppler::FormFieldButton::CheckBox:
        return createEditor<CheckBoxChoiceFieldWidget>(pool, field, formField);
    case Poppler::FormFieldButton::Radio:
        return createEditor<RadioChoiceFieldWidget>(pool, field, formField);
    // Push buttons get no editor.
    default:
        return nullptr;
    }
}

} // namespace

PdfFormField::PdfFormField(PdfInstancePool* pool, std::unique_ptr<Poppler::FormField> field)
    : m_pool(pool)
    , m_field(std::move(field))
{ }

PdfFormField::~PdfFormField() = default;

QRectF PdfFormField::boundary() const
{
    const QMutexLocker locker(m_pool->primaryMutex());
    // Normalised so that a rectangle stored with swapped corners still has a positive width and
    // height: left 0.6 and right 0.2 become left 0.2 with width 0.4.
    return m_field->rect().normalized();
}

QString PdfFormField::name() const
{
    const QMutexLocker locker(m_pool->primaryMutex());
    return m_field->name();
}

// The kind of a field is fixed when the document is loaded, so reading it needs no lock; the
// widgets lock for themselves.
QWidget* PdfFormField::createWidget()
{
    switch (m_field->type()) {
    case Poppler::FormField::FormText:
        return createTextEditor(m_pool, static_cast<Poppler::FormFieldText*>(m_field.get()), this);
    case Poppler::FormField::FormChoice:
        return createChoiceEditor(m_pool, static_cast<Poppler::FormFieldChoice*>(m_field.get()),
                                  this);
    case Poppler::FormField::FormButton:
        return createButtonEditor(m_pool, static_cast<Poppler::FormFieldButton*>(m_field.get()),
                                  this);
    // Signatures and any other kind of field get no editor.
    default:
        return nullptr;
    }
}

} // namespace zelmora::Model
