#include "main/programend.h"

#include <utility>

#include <QCoreApplication>
#include <QEvent>

ProgramEnd::ProgramEnd(std::function<bool()> ask, QObject* parent)
    : QObject(parent)
    , m_ask(std::move(ask))
{ }

bool ProgramEnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ProgramEnd::decide()
{
    if (m_decided)
        return true;
    // The questions run an event loop of their own, in which the window system or a quit may ask
    // again; they are already being asked.
    if (m_asking)
        return false;

    emit considering();
    m_asking = true;
    // A quit would pass over the window that asks, which is closing already, and end the loop.
    QCoreApplication::instance()->installEventFilter(this);
    const bool ends = m_ask();
    QCoreApplication::instance()->removeEventFilter(this);
    m_asking = false;
    if (!ends) {
        emit cancelled();
        return false;
    }
    m_decided = true;
    emit decided();
    return true;
}
