/*
 * Ties a plain-text editor to a Poppler text field. The constructor reads the field's text under
 * the mutex, shows it, and only then connects textChanged. Each later edit reaches onTextChanged
 * before wasModified, since that slot is connected first, so listeners always see the field
 * already updated.
 */
#include "viewer/model/pdf/editors/multilinetextfieldwidget.h"

#include "viewer/model/pdf/editors/editorkeys.h"

#include <QMutexLocker>

#include <poppler-form.h>

namespace zelmora {

MultilineTextFieldWidget::MultilineTextFieldWidget(QMutex* mutex, Poppler::FormFieldText* field,
                                                   QWidget* parent)
    : QPlainTextEdit(parent)
    , m_mutex(mutex)
    , m_field(field)
{
    QString text;
    {
        const QMutexLocker locker(m_mutex);
        text = m_field->text();
    }
    setPlainText(text);

    // Connected after the value is loaded, so that showing the field writes nothing back.
    connect(this, &QPlainTextEdit::textChanged, this, &MultilineTextFieldWidget::onTextChanged);
    connect(this, &QPlainTextEdit::textChanged, this, &MultilineTextFieldWidget::wasModified);

    // The cursor starts after the last character, so typing continues the loaded text.
    moveCursor(QTextCursor::End);
}

void MultilineTextFieldWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hideOnEscape(this, event)) {
        QPlainTextEdit::keyPressEvent(event);
    }
}

void MultilineTextFieldWidget::onTextChanged()
{
    // The text is taken before locking, so the mutex covers only the Poppler call.
    const QString text = toPlainText();

    const QMutexLocker locker(m_mutex);
    m_field->setText(text);
}

} // namespace zelmora
