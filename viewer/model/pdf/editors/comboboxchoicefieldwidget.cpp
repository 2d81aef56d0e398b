#include "viewer/model/pdf/editors/comboboxchoicefieldwidget.h"

#include "viewer/model/pdf/editors/editorkeys.h"

#include <QGraphicsProxyWidget>
#include <QMutexLocker>

#include <poppler-form.h>

namespace zelmora {

ComboBoxChoiceFieldWidget::ComboBoxChoiceFieldWidget(QMutex* mutex, Poppler::FormFieldChoice* field,
                                                     QWidget* parent)
    : QComboBox(parent)
    , m_mutex(mutex)
    , m_field(field)
{
    QStringList choices;
    QList<int> currentChoices;
    {
        const QMutexLocker locker(m_mutex);
        choices = m_field->choices();
        currentChoices = m_field->currentChoices();
    }

    // A field without a current choice shows none, so that picking the first item is a change
    // like any other and is written.
    addItems(choices);
    setCurrentIndex(currentChoices.isEmpty() ? -1 : currentChoices.first());

    // Connected after the value is loaded, so that showing the field writes nothing back.
    connect(this, &QComboBox::currentIndexChanged, this,
            &ComboBoxChoiceFieldWidget::onCurrentIndexChanged);
    connect(this, &QComboBox::currentIndexChanged, this, &ComboBoxChoiceFieldWidget::wasModified);
    connect(this, &QComboBox::activated, this, &QWidget::hide);
}

void ComboBoxChoiceFieldWidget::showPopup()
{
    QComboBox::showPopup();
    if (QGraphicsProxyWidget* proxy = graphicsProxyWidget()) {
        proxy->setZValue(1.0);
    }
}

void ComboBoxChoiceFieldWidget::hidePopup()
{
    QComboBox::hidePopup();
    if (QGraphicsProxyWidget* proxy = graphicsProxyWidget()) {
        proxy->setZValue(0.0);
    }
}

void ComboBoxChoiceFieldWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hideOnEscape(this, event)) {
        QComboBox::keyPressEvent(event);
    }
}

void ComboBoxChoiceFieldWidget::onCurrentIndexChanged(int index)
{
    const QMutexLocker locker(m_mutex);
    m_field->setCurrentChoices({index});
}

} // namespace zelmora
