#include "viewer/model/pdf/editors/radiochoicefieldwidget.h"

#include "viewer/model/pdf/editors/editorkeys.h"

#include <QMap>
#include <QMutexLocker>
#include <QPair>

#include <poppler-form.h>

namespace zelmora {

namespace {

using RadioKey = QPair<QMutex*, int>;

// The widget that currently edits each radio field of each document.
QMap<RadioKey, RadioChoiceFieldWidget*>& radioWidgets()
{
    static QMap<RadioKey, RadioChoiceFieldWidget*> widgets;
    return widgets;
}

} // namespace

RadioChoiceFieldWidget::RadioChoiceFieldWidget(QMutex* mutex, Poppler::FormFieldButton* field,
                                               QWidget* parent)
    : QRadioButton(parent)
    , m_mutex(mutex)
    , m_field(field)
{
    bool checked = false;
    {
        const QMutexLocker locker(m_mutex);
        m_id = m_field->id();
        checked = m_field->state();
    }

    // A later widget for the same field takes the entry over.
    radioWidgets().insert({m_mutex, m_id}, this);

    setAutoExclusive(false);
    setChecked(checked);

    // Connected after the value is loaded, so that showing the field writes nothing back.
    connect(this, &QAbstractButton::toggled, this, &RadioChoiceFieldWidget::onToggled);
    connect(this, &QAbstractButton::toggled, this, &RadioChoiceFieldWidget::wasModified);
}

// Only this widget's own entry goes: a newer widget for the same field keeps its place.
RadioChoiceFieldWidget::~RadioChoiceFieldWidget()
{
    const auto entry = radioWidgets().constFind({m_mutex, m_id});
    if (entry != radioWidgets().cend() && entry.value() == this) {
        radioWidgets().erase(entry);
    }
}

void RadioChoiceFieldWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hideOnEscape(this, event)) {
        QRadioButton::keyPressEvent(event);
    }
}

void RadioChoiceFieldWidget::onToggled(bool checked)
{
    QList<int> siblings;
    {
        const QMutexLocker locker(m_mutex);
        m_field->setState(checked);
        if (checked) {
            siblings = m_field->siblings();
        }
    }

    for (const int sibling : std::as_const(siblings)) {
        if (RadioChoiceFieldWidget* widget = radioWidgets().value({m_mutex, sibling})) {
            widget->setChecked(false);
        }
    }
}

} // namespace zelmora
