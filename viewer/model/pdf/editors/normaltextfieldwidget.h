#pragma once

#include <QLineEdit>

class QMutex;

namespace Poppler {
class FormFieldText;
}

namespace zelmora {

// Edits a single-line text field in place; every change is written back at once and then
// reported by wasModified(). Return and Escape hide it.
//
// GUI thread only. The field and the document's mutex are not owned; the mutex (null: no
// locking) is held around each call into Poppler and never while a signal is emitted.
class NormalTextFieldWidget : public QLineEdit
{
    Q_OBJECT

public:
    NormalTextFieldWidget(QMutex* mutex, Poppler::FormFieldText* field, QWidget* parent = nullptr);

signals:
    void wasModified();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onTextChanged(const QString& text);

private:
    QMutex* const m_mutex;
    Poppler::FormFieldText* const m_field;
};

} // namespace zelmora
