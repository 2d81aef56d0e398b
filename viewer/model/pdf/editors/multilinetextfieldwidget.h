#pragma once

#include <QPlainTextEdit>

class QMutex;

namespace Poppler {
class FormFieldText;
}

namespace zelmora {

// Edits a multi-line text field in place; every change is written back at once and then
// reported by wasModified(). Return and Tab are typed into the text; Escape hides it.
//
// GUI thread only. The field and the document's mutex are not owned; the mutex (null: no
// locking) is held around each call into Poppler and never while a signal is emitted.
class MultilineTextFieldWidget : public QPlainTextEdit
{
    Q_OBJECT

public:
    MultilineTextFieldWidget(QMutex* mutex, Poppler::FormFieldText* field,
                             QWidget* parent = nullptr);

signals:
    void wasModified();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onTextChanged();

private:
    QMutex* const m_mutex;
    Poppler::FormFieldText* const m_field;
};

} // namespace zelmora
