#pragma once

#include <memory>

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTest>

class IDocumentImageExporter;
class IDocumentLoader;

namespace zelmora::Test {

// Records the signals of one loader or image exporter in the order they arrive, as the program
// receives them: through automatic connections to this object on the GUI thread, so that signals
// emitted on the plug-in's threads are queued and read only on the GUI thread (a QSignalSpy
// connects directly and would record on the emitting thread).
//
// Lives on the GUI thread; does not own the object it watches. With deleteOnFinal set it deletes
// the watched object (deleteLater) as soon as the final signal is delivered, as the program does.
class PluginSignalRecorder : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        Progress,
        ImageExported,
        Warning,
        PdfFileReady,
        PdfDataReady,
        Finished,
        Failed
    };

    struct Event
    {
        Kind kind = Kind::Progress;
        int current = 0;
        int total = 0;
        // The detail, path or message the signal carried.
        QString text;
    };

    explicit PluginSignalRecorder(IDocumentLoader* loader, bool deleteOnFinal = false);
    explicit PluginSignalRecorder(IDocumentImageExporter* exporter, bool deleteOnFinal = false);

    const QList<Event>& events() const { return m_events; }
    QList<Event> progress() const;
    QStringList exportedImages() const;
    // Signals that end a run: pdfFileReady, pdfDataReady, finished and failed.
    int finalCount() const;
    // The first final signal; a Progress event with no text while there is none.
    Event finalEvent() const;
    // Empty when the progress signals count from (0, total) up to (total, total) without going
    // back or changing the total; otherwise what is wrong.
    QString progressFault(int total) const;
    // Every event, one a line, for failure messages.
    QString describe() const;
    // Whether the run ended (ended) with exactly one final signal, as the last; fails the test
    // otherwise.
    bool endedOnce(bool ended) const;

private:
    void record(Kind kind, int current, int total, const QString& text);

    QPointer<QObject> m_watched;
    const bool m_deleteOnFinal;
    QList<Event> m_events;
};

// Runs a loader or an image exporter to its final signal (cancelled right after start with
// cancelAtOnce), then destroys it, which waits for its threads, and delivers what they left
// queued, so that a signal after the final one shows. Null, with the test failed, unless
// exactly one final signal came, as the last.
template<typename Job>
std::unique_ptr<PluginSignalRecorder> runToEnd(std::unique_ptr<Job> job, bool cancelAtOnce,
                                               int timeoutMs)
{
    auto recorder = std::make_unique<PluginSignalRecorder>(job.get());
    job->start();
    if (cancelAtOnce) {
        job->cancel();
    }
    const bool ended
        = QTest::qWaitFor([&recorder] { return recorder->finalCount() > 0; }, timeoutMs);
    job.reset();
    QCoreApplication::sendPostedEvents();
    if (!recorder->endedOnce(ended)) {
        return {};
    }
    return recorder;
}

} // namespace zelmora::Test
