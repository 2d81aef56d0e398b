/*
 * Polls every 10 ms for a visible modal message box. For each one it records the title and text,
 * runs the callback while the box is still open, and then presses Ok, or ends the box with Ok when
 * it has no such button.
 */
#include "tests/viewer/model/pdf/messageboxcloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace zelmora::Test {

MessageBoxCloser::MessageBoxCloser(std::function<void()> whileOpen)
    : m_whileOpen(std::move(whileOpen))
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxCloser::closeActiveBox);
    m_timer.start(10);
}

void MessageBoxCloser::closeActiveBox()
{
    auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Ticks that find no visible message box do nothing, so the timer can keep running between
    // boxes.
    if (!box || !box->isVisible()) {
        return;
    }

    m_titles.append(box->windowTitle());
    m_texts.append(box->text());
    if (m_whileOpen) {
        m_whileOpen();
    }

    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
    } else {
        box->done(QMessageBox::Ok);
    }
}

} // namespace zelmora::Test
