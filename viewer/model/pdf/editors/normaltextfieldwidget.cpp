/*
 * Ties a line editor to a Poppler text field. The constructor copies the field's text, maximum
 * length, alignment and password flag under one lock, and applies them only after the lock is
 * released. Later edits reach onTextChanged, which stores them in the field, and only then
 * wasModified, since the slots run in connection order.
 */
#include "viewer/model/pdf/editors/normaltextfieldwidget.h"

#include "viewer/model/pdf/editors/editorkeys.h"

#include <QMutexLocker>

#include <poppler-form.h>

namespace zelmora {

NormalTextFieldWidget::NormalTextFieldWidget(QMutex* mutex, Poppler::FormFieldText* field,
                                             QWidget* parent)
    : QLineEdit(parent)
    , m_mutex(mutex)
    , m_field(field)
{
    QString text;
    int maximumLength = -1;
    Qt::Alignment alignment;
    bool password = false;
    {
        const QMutexLocker locker(m_mutex);
        text = m_field->text();
        maximumLength = m_field->maximumLength();
        alignment = m_field->textAlignment();
        password = m_field->isPassword();
    }

    setText(text);
    setMaxLength(maximumLength);
    setAlignment(alignment);
    setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);

    // Connected after the value is loaded, so that showing the field writes nothing back.
    connect(this, &QLineEdit::textChanged, this, &NormalTextFieldWidget::onTextChanged);
    connect(this, &QLineEdit::textChanged, this, &NormalTextFieldWidget::wasModified);
    // Return only hides the editor: the text is already in the field, since each change was
    // written back as it was typed.
    connect(this, &QLineEdit::returnPressed, this, &QWidget::hide);
}

void NormalTextFieldWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hideOnEscape(this, event)) {
        QLineEdit::keyPressEvent(event);
    }
}

void NormalTextFieldWidget::onTextChanged(const QString& text)
{
    const QMutexLocker locker(m_mutex);
    m_field->setText(text);
}

} // namespace zelmora
