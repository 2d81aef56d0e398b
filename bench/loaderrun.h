#pragma once

#include <QByteArray>
#include <QString>

class IDocumentPlugin;
class QPluginLoader;

namespace zelmora::Bench {

// How one loader of a document plug-in went, from start() to its final signal as the GUI thread
// receives it. Times are seconds from just before start(); negative for what did not happen.
struct LoaderOutcome
{
    bool succeeded = false;
    double seconds = -1.0;
    double firstProgressSeconds = -1.0;
    int progressSignals = 0;
    // The file of pdfFileReady, or the bytes of pdfDataReady.
    QString pdfPath;
    QByteArray pdfData;
    // The message of failed, or why the run did not end.
    QString message;
};

// Makes a loader for the document, starts it and runs a local event loop on the calling thread,
// where the loader's signals arrive queued as they do in the program, until its final signal or
// the timeout; a loader past the timeout is cancelled and given a minute more to end. Deletes
// the loader after its final signal; one that never ends is left to the end of the process,
// since deleting a loader before its final signal is not allowed. Main thread only.
// The plug-in's root object, or null with a message on standard error. The library stays loaded
// to the end of the process, as in the program.
IDocumentPlugin* loadDocumentPlugin(QPluginLoader& loader);

LoaderOutcome runLoader(IDocumentPlugin& plugin, const QString& djvuPath, int timeoutSeconds);

} // namespace zelmora::Bench
