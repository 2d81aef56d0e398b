#pragma once

#include <functional>

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace zelmora::Test {

// Answers the first popup menu that opens while it exists, from a timer, as a person would:
// chooses the visible entry whose text is `choice`, or closes the menu when there is none. It
// records the texts of the visible entries and runs `whileOpen` first while the menu is open.
// GUI thread.
class PopupAnswerer : public QObject
{
public:
    explicit PopupAnswerer(const QString& choice = QString(), std::function<void()> whileOpen = {});

    bool answered() const { return m_answered; }
    QStringList visibleEntries() const { return m_visibleEntries; }

private:
    void answer();

    const QString m_choice;
    std::function<void()> m_whileOpen;
    QTimer m_timer;
    bool m_answered = false;
    QStringList m_visibleEntries;
};

} // namespace zelmora::Test
