#pragma once

#include <QLineEdit>

namespace zelmora {

// A line edit that selects all of its text on every mouse press, so a click replaces the
// text rather than placing the cursor. Owned by its parent widget; GUI thread only.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEdit(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace zelmora
