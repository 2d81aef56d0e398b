/*
 * A line edit that selects all its text after each mouse press.
 */
#include "viewer/widgets/lineedit.h"

namespace zelmora {

LineEdit::LineEdit(QWidget* parent)
    : QLineEdit(parent)
{ }

void LineEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);

    selectAll();
}

} // namespace zelmora
