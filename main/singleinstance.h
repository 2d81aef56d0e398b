#pragma once

#include <QStringList>

class MainWindow;
class QObject;

// One running instance per user. Every start first tries to hand the files named on its command
// line to a running instance over a local socket; when none answers it becomes the server that
// later starts reach. The socket lives in the user's runtime folder (a named pipe on Windows) and
// accepts only the same user. Which process becomes the instance is decided under a per-user lock
// file beside the socket: only its holder listens (and removes a stale socket file), and the
// others wait for the holder to answer, so many starts at once still make one instance. The
// instance (InstanceServer) keeps the lock and listens until the program has decided to end.
// GUI thread only: the client runs before the event loop, the server's signals arrive on the GUI
// thread.

// What became of this start's attempt to reach a running instance.
enum class InstanceForwarding {
    // Nobody answered: this process goes on as the instance (and the server where it could).
    NoRunningInstance,
    // A running instance was reached and the whole request was written to it.
    Forwarded,
    // A running instance was reached but the request could not be written in time, or the
    // instance holds the lock but did not answer in time.
    NotDelivered
};

QString singleInstanceServerName();

InstanceForwarding forwardToRunningInstance(QObject* application);

// Makes sure the server exists and listens, wires it to mainWindow and to its program end, takes
// connections already waiting, and schedules this instance's own command-line documents to open,
// in order, once the event loop runs.
void startSingleInstanceServer(QObject* application, MainWindow* mainWindow);

// The absolute paths of the arguments after the program's own path that name existing files, in
// order; folders and missing names are left out, duplicates stay.
QStringList documentArguments(const QStringList& arguments);
