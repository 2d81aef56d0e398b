#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class MainWindow;

// The requests of later starts, handled one batch at a time on the running instance: the paths
// that arrived are opened in the main window in order, one per turn of the event loop, so that the
// window repaints and later starts are read in between; requests read while a batch opens join it
// at its end. Once the batch is through, its paths that no longer exist or that no plug-in opens
// are named together in one warning, and the window comes to the front once.
// Nothing is opened while any modal window or menu is open (opening a document may show a message
// box, whose event loop would otherwise open the next path inside it, and the next one inside
// that); what arrives meanwhile waits and is handled after.
// A child of the main window, made on first use. GUI thread only.
class InstanceRequestQueue : public QObject
{
    Q_OBJECT

public:
    // The queue of mainWindow, made as its child when it has none yet.
    static InstanceRequestQueue* of(MainWindow* mainWindow);

    // Adds one request's paths (none for a request that was empty, incomplete or damaged: the
    // window still comes to the front) and handles them as soon as nothing is in the way.
    void enqueue(const QStringList& paths, bool complete);
    // Takes what waits, the rest of a batch under way included, so that none of it is opened
    // here: the paths into paths; true when a complete request was among it (a start without
    // files is one too). The batch under way ends without its warning and front-raising.
    bool takeWaiting(QStringList* paths);

private:
    struct Request
    {
        QStringList paths;
        bool complete = false;
    };

    explicit InstanceRequestQueue(MainWindow* mainWindow);

    // One step: the next path of the batch, or the batch's end.
    void handleNext();
    void openNext();
    void endBatch();
    void warnAbout(const QStringList& failures);

    QPointer<MainWindow> m_window;
    // Oldest first; a request leaves once its last path is taken.
    QList<Request> m_waiting;
    // The first request of a batch has been taken, and its end is still to come.
    bool m_inBatch = false;
    QStringList m_failures;
    bool m_handling = false;
    // The next step: at the next turn, or a while later when a modal window is in the way.
    QTimer m_step;
};
