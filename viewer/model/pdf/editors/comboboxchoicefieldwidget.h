#pragma once

#include <QComboBox>

class QMutex;

namespace Poppler {
class FormFieldChoice;
}

namespace zelmora {

// Edits a combo-box choice field in place; every change is written back at once and then
// reported by wasModified(). Picking an item, or Escape, hides it.
//
// GUI thread only. The field and the document's mutex are not owned; the mutex (null: no
// locking) is held around each call into Poppler and never while a signal is emitted.
class ComboBoxChoiceFieldWidget : public QComboBox
{
    Q_OBJECT

public:
    ComboBoxChoiceFieldWidget(QMutex* mutex, Poppler::FormFieldChoice* field,
                              QWidget* parent = nullptr);

    // The open popup is raised above the overlays of neighbouring elements.
    void showPopup() override;
    void hidePopup() override;

signals:
    void wasModified();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onCurrentIndexChanged(int index);

private:
    QMutex* const m_mutex;
    Poppler::FormFieldChoice* const m_field;
};

} // namespace zelmora
