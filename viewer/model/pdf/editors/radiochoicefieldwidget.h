#pragma once

#include <QRadioButton>

class QMutex;

namespace Poppler {
class FormFieldButton;
}

namespace zelmora {

// Edits one radio button of a group in place; every change is written back at once and then
// reported by wasModified(). Escape hides it.
//
// The group is the field's list of siblings, not Qt's button grouping: checking this button
// unchecks the widgets that currently edit its siblings, wherever they are shown. A process-wide
// map from (document mutex, field id) to the widget editing that field finds them.
//
// GUI thread only, the map too. The field and the document's mutex are not owned; the mutex
// (null: no locking) is held around each call into Poppler and is released before a sibling is
// unchecked, since the sibling's own slot takes it.
class RadioChoiceFieldWidget : public QRadioButton
{
    Q_OBJECT

public:
    RadioChoiceFieldWidget(QMutex* mutex, Poppler::FormFieldButton* field,
                           QWidget* parent = nullptr);

    // Leaves the field alone: it may be gone already, since the widget outlives it.
    ~RadioChoiceFieldWidget() override;

signals:
    void wasModified();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onToggled(bool checked);

private:
    QMutex* const m_mutex;
    Poppler::FormFieldButton* const m_field;
    int m_id = 0;
};

} // namespace zelmora
