/*
 * Edits a choice field as a list. The constructor reads the choices, the multi-select flag and the
 * current choices under the mutex, then selects those rows. Each later selection change writes
 * every selected row back in onItemSelectionChanged before wasModified is emitted, because the
 * connections run in the order they were made.
 */
#include "viewer/model/pdf/editors/listboxchoicefieldwidget.h"

#include "viewer/model/pdf/editors/editorkeys.h"

#include <algorithm>

#include <QMutexLocker>

#include <poppler-form.h>

namespace zelmora {

ListBoxChoiceFieldWidget::ListBoxChoiceFieldWidget(QMutex* mutex, Poppler::FormFieldChoice* field,
                                                   QWidget* parent)
    : QListWidget(parent)
    , m_mutex(mutex)
    , m_field(field)
{
    QStringList choices;
    bool multiSelect = false;
    QList<int> currentChoices;
    {
        const QMutexLocker locker(m_mutex);
        choices = m_field->choices();
        multiSelect = m_field->multiSelect();
        currentChoices = m_field->currentChoices();
    }

    addItems(choices);
    // A field without multi-select allows at most one selected row.
    setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection
                                 : QAbstractItemView::SingleSelection);
    for (const int index : std::as_const(currentChoices)) {
        // Indices that the document gives outside the list are passed over rather than selected.
        if (index >= 0 && index < count()) {
            item(index)->setSelected(true);
        }
    }

    // Connected after the value is loaded, so that showing the field writes nothing back.
    connect(this, &QListWidget::itemSelectionChanged, this,
            &ListBoxChoiceFieldWidget::onItemSelectionChanged);
    connect(this, &QListWidget::itemSelectionChanged, this, &ListBoxChoiceFieldWidget::wasModified);
}

void ListBoxChoiceFieldWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hideOnEscape(this, event)) {
        QListWidget::keyPressEvent(event);
    }
}

void ListBoxChoiceFieldWidget::onItemSelectionChanged()
{
    QList<int> rows;
    // selectedItems() need not be in row order: selecting row 3, then row 1, can give [3, 1].
    for (QListWidgetItem* selected : selectedItems()) {
        rows.append(row(selected));
    }
    // Sorted, so the field receives the choices in ascending order, [1, 3].
    std::sort(rows.begin(), rows.end());

    const QMutexLocker locker(m_mutex);
    // An empty selection writes an empty list of choices.
    m_field->setCurrentChoices(rows);
}

} // namespace zelmora
