#pragma once

#include <QSpinBox>

namespace zelmora {

// A spin box whose line edit selects all text on a click and which reports Return and Enter.
// The spin box owns its line edit and is owned by its parent widget; GUI thread only.
class SpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit SpinBox(QWidget* parent = nullptr);

signals:
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace zelmora
