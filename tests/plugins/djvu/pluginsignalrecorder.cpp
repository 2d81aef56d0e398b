/*
 * Turns the signals of a document loader or image exporter into a list of Event values, which the
 * test then queries. Each constructor connects the signals of its own interface to lambdas that
 * call record: the loader ends on pdfFileReady, pdfDataReady or failed and can also send warnings,
 * while the exporter ends on finished or failed and reports each image. record appends the event
 * and, when asked, schedules deletion of the watched object on any final kind. The query methods
 * only filter or summarise m_events, so they may be called at any point in a run.
 */
#include "tests/plugins/djvu/pluginsignalrecorder.h"

#include "plugin_api/idocumentimageexporter.h"
#include "plugin_api/idocumentloader.h"

#include <algorithm>

#include <QTest>

namespace zelmora::Test {

namespace {

bool isFinal(PluginSignalRecorder::Kind kind)
{
    // Any kind not listed here counts as final, so a new Kind ends a run unless it is added to
    // this list.
    return kind != PluginSignalRecorder::Kind::Progress
        && kind != PluginSignalRecorder::Kind::ImageExported
        && kind != PluginSignalRecorder::Kind::Warning;
}

QString kindName(PluginSignalRecorder::Kind kind)
{
    switch (kind) {
    case PluginSignalRecorder::Kind::Progress:
        return QStringLiteral("progress");
    case PluginSignalRecorder::Kind::ImageExported:
        return QStringLiteral("imageExported");
    case PluginSignalRecorder::Kind::Warning:
        return QStringLiteral("warning");
    case PluginSignalRecorder::Kind::PdfFileReady:
        return QStringLiteral("pdfFileReady");
    case PluginSignalRecorder::Kind::PdfDataReady:
        return QStringLiteral("pdfDataReady");
    case PluginSignalRecorder::Kind::Finished:
        return QStringLiteral("finished");
    case PluginSignalRecorder::Kind::Failed:
        return QStringLiteral("failed");
    }
    // Reached only for a value outside the enumerators; describe then prints an empty name.
    return {};
}

} // namespace

PluginSignalRecorder::PluginSignalRecorder(IDocumentLoader* loader, bool deleteOnFinal)
    : m_watched(loader)
    , m_deleteOnFinal(deleteOnFinal)
{
    connect(loader, &IDocumentLoader::progress, this,
            [this](int current, int total, const QString& detail) {
                record(Kind::Progress, current, total, detail);
            });
    connect(loader, &IDocumentLoader::pdfFileReady, this,
            [this](const QString& path) { record(Kind::PdfFileReady, 0, 0, path); });
    connect(loader, &IDocumentLoader::pdfDataReady, this, [this](const QByteArray& data) {
        // Only the size of the data is recorded, as text, not the bytes themselves.
        record(Kind::PdfDataReady, 0, 0, QString::number(data.size()));
    });
    connect(loader, &IDocumentLoader::failed, this,
            [this](const QString& message) { record(Kind::Failed, 0, 0, message); });
    connect(loader, &IDocumentLoader::warning, this,
            [this](const QString& message) { record(Kind::Warning, 0, 0, message); });
}

PluginSignalRecorder::PluginSignalRecorder(IDocumentImageExporter* exporter, bool deleteOnFinal)
    : m_watched(exporter)
    , m_deleteOnFinal(deleteOnFinal)
{
    connect(exporter, &IDocumentImageExporter::progress, this,
            [this](int current, int total, const QString& detail) {
                record(Kind::Progress, current, total, detail);
            });
    connect(exporter, &IDocumentImageExporter::imageExported, this,
            [this](const QString& path) { record(Kind::ImageExported, 0, 0, path); });
    connect(exporter, &IDocumentImageExporter::finished, this,
            [this] { record(Kind::Finished, 0, 0, {}); });
    connect(exporter, &IDocumentImageExporter::failed, this,
            [this](const QString& message) { record(Kind::Failed, 0, 0, message); });
}

QList<PluginSignalRecorder::Event> PluginSignalRecorder::progress() const
{
    QList<Event> progress;
    for (const Event& event : m_events) {
        if (event.kind == Kind::Progress) {
            progress.append(event);
        }
    }
    return progress;
}

QStringList PluginSignalRecorder::exportedImages() const
{
    QStringList paths;
    for (const Event& event : m_events) {
        if (event.kind == Kind::ImageExported) {
            paths.append(event.text);
        }
    }
    return paths;
}

int PluginSignalRecorder::finalCount() const
{
    return static_cast<int>(std::count_if(m_events.cbegin(), m_events.cend(),
                                          [](const Event& event) { return isFinal(event.kind); }));
}

PluginSignalRecorder::Event PluginSignalRecorder::finalEvent() const
{
    const auto found = std::find_if(m_events.cbegin(), m_events.cend(),
                                    [](const Event& event) { return isFinal(event.kind); });
    // Returns the first final event, not the last, so when a run sends two final signals, this
    // returns the first of them.
    return found == m_events.cend() ? Event {} : *found;
}

bool PluginSignalRecorder::endedOnce(bool ended) const
{
    // Evaluation stops early, so last() is only reached when finalCount is 1 and the list is
    // therefore not empty; the final event must also be the last one, so any signal after it fails
    // the check.
    if (ended && finalCount() == 1 && isFinal(m_events.last().kind)) {
        return true;
    }
    // The failure is reported at this file's location rather than at the caller's, with the full
    // event list attached; the caller must still return on false.
    QTest::qFail(qPrintable(QStringLiteral("not one final signal at the end:\n") + describe()),
                 __FILE__, __LINE__);
    return false;
}

QString PluginSignalRecorder::progressFault(int total) const
{
    const QList<Event> events = progress();
    if (events.isEmpty()) {
        return QStringLiteral("no progress signal");
    }
    const auto pair = [](const Event& event) {
        return QStringLiteral("(%1, %2)").arg(event.current).arg(event.total);
    };
    if (events.first().current != 0 || events.first().total != total) {
        return QStringLiteral("first progress %1, expected (0, %2)")
            .arg(pair(events.first()))
            .arg(total);
    }
    if (events.last().current != total || events.last().total != total) {
        return QStringLiteral("last progress %1, expected (%2, %2)")
            .arg(pair(events.last()))
            .arg(total);
    }
    // current may repeat but must never go down. For example, with total 3, the sequence (0, 3),
    // (2, 3), (1, 3), (3, 3) passes the first and last checks but stops here with "progress (1, 3)
    // after (2, 3)".
    for (qsizetype index = 1; index < events.size(); ++index) {
        if (events.at(index).current < events.at(index - 1).current
            || events.at(index).total != total) {
            return QStringLiteral("progress %1 after %2")
                .arg(pair(events.at(index)), pair(events.at(index - 1)));
        }
    }
    return {};
}

QString PluginSignalRecorder::describe() const
{
    QStringList lines;
    for (const Event& event : m_events) {
        lines.append(event.kind == Kind::Progress
                         ? QStringLiteral("progress(%1, %2, \"%3\")")
                               .arg(event.current)
                               .arg(event.total)
                               .arg(event.text)
                         : QStringLiteral("%1(\"%2\")").arg(kindName(event.kind), event.text));
    }
    // An empty recorder still gives a readable line in failure messages.
    return lines.isEmpty() ? QStringLiteral("(no signals)") : lines.join(QLatin1Char('\n'));
}

void PluginSignalRecorder::record(Kind kind, int current, int total, const QString& text)
{
    // The event is stored before any deletion is scheduled, so the final signal always appears in
    // the list.
    m_events.append({kind, current, total, text});
    // m_watched is a QPointer, so it becomes null once the watched object is gone, and a late
    // final signal then schedules nothing; deleteLater puts off the deletion until control returns
    // to the event loop.
    if (m_deleteOnFinal && isFinal(kind) && m_watched) {
        m_watched->deleteLater();
    }
}

} // namespace zelmora::Test
