#pragma once

#include <functional>

#include <QObject>

// The one way the program comes to its end, whichever way that is asked for: the window frame's
// close button, the window system closing the window, or the application told to quit. Each of
// them closes the main window, whose close asks decide(), which goes in one order:
//
// 1. considering: the program stops taking requests from later starts, so that none arrives
//    behind a question and is then dropped;
// 2. the documents with unsaved changes are asked about, each once (the `ask` given);
// 3. either someone cancelled: cancelled, and everything is as it was before (requests are taken
//    again); or the end is decided for good: decided, and every later decide() says yes at once
//    without asking again.
//
// A request to end that arrives while the questions are open, a quit of the application included,
// is refused. Made by the main window as its child. GUI thread only.
class ProgramEnd : public QObject
{
    Q_OBJECT

public:
    // ask returns false when the user cancelled.
    ProgramEnd(std::function<bool()> ask, QObject* parent);

    // Whether the program may end now; see the class comment.
    bool decide();
    bool isDecided() const { return m_decided; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void considering();
    void cancelled();
    void decided();

private:
    std::function<bool()> m_ask;
    bool m_asking = false;
    bool m_decided = false;
};
