/*
 * A spin box using the select-all LineEdit that also emits returnPressed after the base key
 * handling for Return or Enter.
 */
#include "viewer/widgets/spinbox.h"

#include "viewer/widgets/lineedit.h"

#include <QKeyEvent>

namespace zelmora {

SpinBox::SpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    setLineEdit(new LineEdit(this));
}

void SpinBox::keyPressEvent(QKeyEvent* event)
{
    QSpinBox::keyPressEvent(event);

    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit returnPressed();
    }
}

} // namespace zelmora
