#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class MainWindow;

// The requests of later starts, handled one batch at a time on the running instance: the paths
// that arrived are opened in the main window in order, then the window comes to the front.
// Nothing is handled while a batch is being handled or while any modal window is open (opening
// a document may show a message box, whose event loop would otherwise take the next request
// inside it, and the next one inside that); what arrives meanwhile waits and is handled after.
// The paths of a batch that no longer exist or that no plug-in opens are named together in one
// warning. A child of the main window, made on first use. GUI thread only.
class InstanceRequestQueue : public QObject
{
    Q_OBJECT

public:
    // The queue of mainWindow, made as its child when it has none yet.
    static InstanceRequestQueue* of(MainWindow* mainWindow);

    // Adds one request's paths (none for a request that was empty, incomplete or damaged: the
    // window still comes to the front) and handles them as soon as nothing is in the way.
    void enqueue(const QStringList& paths, bool complete);
    // Takes what waits, so that none of it is opened here: the paths into paths; true when a
    // complete request was among it (a start without files is one too).
    bool takeWaiting(QStringList* paths);

private:
    explicit InstanceRequestQueue(MainWindow* mainWindow);

    void handleWaiting();
    void handleBatch(const QStringList& paths);
    // Opens the paths that can be opened; returns the lines of the warning for the others.
    QStringList openAll(const QStringList& paths);
    void warnAbout(const QStringList& failures);

    QPointer<MainWindow> m_window;
    QStringList m_waitingPaths;
    int m_waitingRequests = 0;
    int m_waitingComplete = 0;
    bool m_handling = false;
    // Looks again while a modal window is in the way.
    QTimer m_retry;
};
