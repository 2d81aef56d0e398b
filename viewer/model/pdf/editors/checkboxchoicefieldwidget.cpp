/*
 * Edits a check-box field. The constructor reads the field's state under the mutex. Each toggle
 * then writes the new state back in onToggled before wasModified is emitted, because the
 * connections run in the order they were made.
 */
#include "viewer/model/pdf/editors/checkboxchoicefieldwidget.h"

#include "viewer/model/pdf/editors/editorkeys.h"

#include <QMutexLocker>

#include <poppler-form.h>

namespace zelmora {

CheckBoxChoiceFieldWidget::CheckBoxChoiceFieldWidget(QMutex* mutex, Poppler::FormFieldButton* field,
                                                     QWidget* parent)
    : QCheckBox(parent)
    , m_mutex(mutex)
    , m_field(field)
{
    bool checked = false;
    {
        const QMutexLocker locker(m_mutex);
        checked = m_field->state();
    }
    setChecked(checked);

    // Connected after the value is loaded, so that showing the field writes nothing back.
    connect(this, &QAbstractButton::toggled, this, &CheckBoxChoiceFieldWidget::onToggled);
    // This is connected second, so the field already holds the new state when listeners hear of
    // it.
    connect(this, &QAbstractButton::toggled, this, &CheckBoxChoiceFieldWidget::wasModified);
}

void CheckBoxChoiceFieldWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hideOnEscape(this, event)) {
        QCheckBox::keyPressEvent(event);
    }
}

void CheckBoxChoiceFieldWidget::onToggled(bool checked)
{
    const QMutexLocker locker(m_mutex);
    // Holds the mutex only for the call into Poppler.
    m_field->setState(checked);
}

} // namespace zelmora
