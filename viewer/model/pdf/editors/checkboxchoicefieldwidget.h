#pragma once

#include <QCheckBox>

class QMutex;

namespace Poppler {
class FormFieldButton;
}

namespace zelmora {

// Edits a check-box field in place; every change is written back at once and then reported by
// wasModified(). Escape hides it.
//
// GUI thread only. The field and the document's mutex are not owned; the mutex (null: no
// locking) is held around each call into Poppler and never while a signal is emitted.
class CheckBoxChoiceFieldWidget : public QCheckBox
{
    Q_OBJECT

public:
    CheckBoxChoiceFieldWidget(QMutex* mutex, Poppler::FormFieldButton* field,
                              QWidget* parent = nullptr);

signals:
    void wasModified();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onToggled(bool checked);

private:
    QMutex* const m_mutex;
    Poppler::FormFieldButton* const m_field;
};

} // namespace zelmora
