#pragma once

#include <functional>

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace zelmora::Test {

// Answers every message box that opens while it exists, from a timer, as a person pressing Ok
// would; records each box's title and text, and runs `whileOpen` first while the box is open.
// GUI thread.
class MessageBoxCloser : public QObject
{
public:
    explicit MessageBoxCloser(std::function<void()> whileOpen = {});

    QStringList titles() const { return m_titles; }
    QStringList texts() const { return m_texts; }

private:
    void closeActiveBox();

    std::function<void()> m_whileOpen;
    QTimer m_timer;
    QStringList m_titles;
    QStringList m_texts;
};

} // namespace zelmora::Test
