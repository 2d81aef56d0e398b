/*
 * Turns the system's file-open events into fileOpened, logging each path, and consumes them; every
 * other event goes to the base filter.
 */
#include "main/fileopenfilter.h"

#include <QDebug>
#include <QFileOpenEvent>

FileOpenFilter::FileOpenFilter(QObject* parent)
    : QObject(parent)
{ }

bool FileOpenFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent*>(event)->file();
        qDebug().noquote() << "Open file:" << path;
        emit fileOpened(path);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
