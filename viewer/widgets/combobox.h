#pragma once

#include <QComboBox>

namespace zelmora {

// An editable combo box whose line edit selects all text on a click. The combo box owns its
// line edit and is owned by its parent widget; GUI thread only.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);
};

} // namespace zelmora
