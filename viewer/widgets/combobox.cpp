#include "viewer/widgets/combobox.h"

#include "viewer/widgets/lineedit.h"

namespace zelmora {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // Installing a line edit also makes the combo box editable.
    setLineEdit(new LineEdit(this));
}

} // namespace zelmora
