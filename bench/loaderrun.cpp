/*
 * Loads a document plug-in and drives one of its loaders to a final signal on a local event loop,
 * recording what happens in a LoaderOutcome. runLoader connects the loader's progress and final
 * signals to lambdas that fill the outcome by reference. The shared end lambda stamps the time,
 * sets ended and quits the loop. waitFor runs that loop under a one-shot deadline: first for the
 * timeout, then, if nothing has ended, once more after cancel() for the grace period.
 */
#include "bench/loaderrun.h"

#include "plugin_api/idocumentloader.h"
#include "plugin_api/idocumentplugin.h"

#include <cstdio>
#include <memory>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPluginLoader>
#include <QTimer>

namespace zelmora::Bench {

namespace {

// How long a cancelled loader may take to send its final signal before it is given up.
constexpr int cancelGraceMilliseconds = 60 * 1000;

double elapsedSeconds(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

// Runs the loop until `ended` is set or the time is up; the final signal may already have come.
void waitFor(const bool& ended, QEventLoop& loop, int milliseconds)
{
    // quit() from a signal that came before exec() does not stop a later exec(), so a run that has
    // already ended must return here.
    if (ended) {
        return;
    }
    // The deadline is local and goes with this call, so it cannot quit a later run of the loop.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(milliseconds);
    loop.exec();
}

} // namespace

IDocumentPlugin* loadDocumentPlugin(QPluginLoader& loader)
{
    QObject* const instance = loader.instance();
    auto* const plugin = qobject_cast<IDocumentPlugin*>(instance);
    // instance() is null when the library could not be loaded; a non-null instance that fails the
    // cast implements some other interface.
    if (plugin == nullptr) {
        std::fprintf(stderr, "%s is no document plug-in: %s\n", qPrintable(loader.fileName()),
                     qPrintable(instance == nullptr ? loader.errorString()
                                                    : QStringLiteral("wrong interface")));
    }
    return plugin;
}

LoaderOutcome runLoader(IDocumentPlugin& plugin, const QString& djvuPath, int timeoutSeconds)
{
    LoaderOutcome outcome;
    std::unique_ptr<IDocumentLoader> loader(plugin.createLoader(djvuPath));
    if (!loader) {
        outcome.message = QStringLiteral("the plug-in made no loader");
        return outcome;
    }

    QEventLoop loop;
    QElapsedTimer clock;
    bool ended = false;
    // Success and failure both pass through end, so seconds always measures up to the first final
    // signal.
    const auto end = [&](bool succeeded) {
        outcome.seconds = elapsedSeconds(clock);
        outcome.succeeded = succeeded;
        ended = true;
        loop.quit();
    };
    // Declared after the loader so that it goes first, taking the connections with it.
    QObject receiver;
    QObject::connect(loader.get(), &IDocumentLoader::progress, &receiver,
                     [&](int, int, const QString&) {
                         // Post-increment: the first signal sees zero and stamps its time, and
                         // every signal is counted.
                         if (outcome.progressSignals++ == 0) {
                             outcome.firstProgressSeconds = elapsedSeconds(clock);
                         }
                     });
    QObject::connect(loader.get(), &IDocumentLoader::pdfFileReady, &receiver,
                     [&](const QString& pdfPath) {
                         outcome.pdfPath = pdfPath;
                         end(true);
                     });
    QObject::connect(loader.get(), &IDocumentLoader::pdfDataReady, &receiver,
                     [&](const QByteArray& pdfData) {
                         outcome.pdfData = pdfData;
                         end(true);
                     });
    QObject::connect(loader.get(), &IDocumentLoader::failed, &receiver,
                     [&](const QString& message) {
                         outcome.message = message;
                         end(false);
                     });

    // The clock starts right before start(), so the times include the start call itself.
    clock.start();
    loader->start();
    waitFor(ended, loop, timeoutSeconds * 1000);
    if (!ended) {
        loader->cancel();
        waitFor(ended, loop, cancelGraceMilliseconds);
    }
    if (!ended) {
        outcome.message
            = QStringLiteral("no final signal within %1 s, nor after cancel()").arg(timeoutSeconds);
        // Still working on its threads: deleting it now is not allowed.
        static_cast<void>(loader.release());
    } else if (outcome.seconds > timeoutSeconds) {
        // A loader that ended only after cancel() ran past the timeout, so even a success is
        // reported as a failure. With a timeout of 30 s and an end at 31.2 s, the outcome is not
        // succeeded, with "cancelled after 30 s".
        outcome.succeeded = false;
        outcome.message = QStringLiteral("cancelled after %1 s").arg(timeoutSeconds);
    }
    return outcome;
}

} // namespace zelmora::Bench
