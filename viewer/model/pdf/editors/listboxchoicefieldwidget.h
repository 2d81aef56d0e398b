#pragma once

#include <QListWidget>

class QMutex;

namespace Poppler {
class FormFieldChoice;
}

namespace zelmora {

// Edits a list-box choice field in place, with several items chosen where the field allows it;
// every change is written back at once and then reported by wasModified(). Escape hides it.
//
// GUI thread only. The field and the document's mutex are not owned; the mutex (null: no
// locking) is held around each call into Poppler and never while a signal is emitted.
class ListBoxChoiceFieldWidget : public QListWidget
{
    Q_OBJECT

public:
    ListBoxChoiceFieldWidget(QMutex* mutex, Poppler::FormFieldChoice* field,
                             QWidget* parent = nullptr);

signals:
    void wasModified();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onItemSelectionChanged();

private:
    QMutex* const m_mutex;
    Poppler::FormFieldChoice* const m_field;
};

} // namespace zelmora
