/*
 * Polls every 10 ms for an open popup menu; on the first visible one it stops the timer, runs the
 * callback, records the visible entries, and picks the entry with the wanted text by Return or
 * closes the menu by Escape.
 */
#include "tests/viewer/render/popupanswerer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace zelmora::Test {

PopupAnswerer::PopupAnswerer(const QString& choice, std::function<void()> whileOpen)
    : m_choice(choice)
    , m_whileOpen(std::move(whileOpen))
{
    connect(&m_timer, &QTimer::timeout, this, &PopupAnswerer::answer);
    m_timer.start(10);
}

void PopupAnswerer::answer()
{
    auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Ticks before a menu shows do nothing and leave the timer running.
    if (menu == nullptr || !menu->isVisible()) {
        return;
    }
    // The timer stops before anything else, so only one menu is ever answered.
    m_timer.stop();
    m_answered = true;
    if (m_whileOpen) {
        m_whileOpen();
    }

    QAction* chosen = nullptr;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (!action->isVisible()) {
            continue;
        }
        m_visibleEntries.append(action->text());
        // With several visible entries of that text, the last one is chosen; an empty choice
        // matches none, so the menu is closed.
        if (!m_choice.isEmpty() && action->text() == m_choice) {
            chosen = action;
        }
    }
    if (chosen != nullptr) {
        // Making the entry active and pressing Return triggers it as a keyboard user would.
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    } else {
        QTest::keyClick(menu, Qt::Key_Escape);
    }
}

} // namespace zelmora::Test
