/*
 * Paints a progress highlight over a line edit and emits returnPressed with the modifiers held.
 */
#include "viewer/widgets/progresslineedit.h"

#include <QKeyEvent>
#include <QPainter>

namespace zelmora {

ProgressLineEdit::ProgressLineEdit(QWidget* parent)
    : QLineEdit(parent)
{ }

void ProgressLineEdit::setProgress(int progress)
{
    // Repaints only on an actual change.
    if (m_progress != progress) {
        m_progress = progress;
        update();
    }
}

void ProgressLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);

    QRect highlightedRect = rect();
    // Integer division: e.g. width 250 at progress 40 gives 100 pixels; the value is not clamped
    // to 0..100.
    highlightedRect.setWidth(width() * m_progress / 100);

    // Multiplying keeps the text and the frame readable under the highlight.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(highlightedRect, palette().highlight());
}

void ProgressLineEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);

    // After the base handler, so the line edit's own Return handling has already run.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit returnPressed(event->modifiers());
    }
}

} // namespace zelmora
