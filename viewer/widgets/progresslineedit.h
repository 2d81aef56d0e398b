#pragma once

#include <QLineEdit>

namespace zelmora {

// A line edit that shows a progress in percent as a highlight multiplied onto its left part,
// width × progress / 100 pixels in widget coordinates, and reports Return and Enter with the
// keyboard modifiers held. Owned by its parent widget; GUI thread only.
class ProgressLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ProgressLineEdit(QWidget* parent = nullptr);

    int progress() const { return m_progress; }
    void setProgress(int progress);

signals:
    void returnPressed(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_progress = 0;
};

} // namespace zelmora
