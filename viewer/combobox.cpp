#include "viewer/combobox.h"

#include "viewer/lineedit.h"

namespace zelmora {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // Installing a line edit also makes the combo box editable.
    setLineEdit(new LineEdit(this));
}

} // namespace zelmora
