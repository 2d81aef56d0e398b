/*
 * Opens one PDF twice for comparison and supplies the timing and memory probes that the benchmarks
 * share. open loads both documents, gives the Poppler side the model's default hints, and fills
 * the two page vectors side by side, so index i in each names the same page; any failure yields
 * null. bestSeconds repeats a measurement, usually one built on timedSeconds, and passes on the
 * first negative result.
 */
#include "bench/benchdocuments.h"

#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <poppler-qt6.h>

namespace zelmora::Bench {

BenchDocuments::BenchDocuments() = default;

BenchDocuments::~BenchDocuments() = default;

std::unique_ptr<BenchDocuments> BenchDocuments::open(const QString& filePath)
{
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<BenchDocuments> documents(new BenchDocuments);

    // An empty store gives the back end's default render hints, whatever the user has set.
    const QTemporaryDir storeDirectory;
    // The settings object only reads this file, which is missing in the new folder; the folder is
    // removed when open returns.
    const QSettings settings(storeDirectory.filePath(QStringLiteral("pdf-plugin.ini")),
                             QSettings::IniFormat);
    documents->m_document.reset(loadPdfDocument(filePath, settings));
    documents->m_popplerDocument = Poppler::Document::load(filePath);
    if (!documents->m_document || !documents->m_popplerDocument
        || documents->m_document->isLocked()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(filePath));
        return nullptr;
    }

    Poppler::Document& popplerDocument = *documents->m_popplerDocument;
    applyDefaultRenderHints(popplerDocument);

    const int pageCount = documents->m_document->numberOfPages();
    for (int index = 0; index < pageCount; ++index) {
        // Both vectors grow in the same step, so a null page on either side is caught at its own
        // index. Returning early destroys the object, and the pages go before their documents
        // because members are destroyed in reverse order.
        documents->m_pages.emplace_back(documents->m_document->page(index));
        documents->m_popplerPages.push_back(popplerDocument.page(index));
        if (!documents->m_pages.back() || !documents->m_popplerPages.back()) {
            std::fprintf(stderr, "cannot open page %d of %s\n", index + 1, qPrintable(filePath));
            return nullptr;
        }
    }
    return documents;
}

void applyDefaultRenderHints(Poppler::Document& document)
{
    document.setRenderHint(Poppler::Document::Antialiasing, true);
    document.setRenderHint(Poppler::Document::TextAntialiasing, true);
    document.setRenderBackend(Poppler::Document::SplashBackend);
}

double timedSeconds(const std::function<bool()>& run)
{
    QElapsedTimer timer;
    timer.start();
    if (!run()) {
        return -1.0;
    }
    // For example, 250,000,000 ns gives 0.25 s.
    return double(timer.nsecsElapsed()) / 1e9;
}

qint64 threadMinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

qint64 processStatusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The colon must follow the name directly, so "Vm" does not match "VmRSS:". For "VmRSS:
    // 51234 kB", the text after the colon is trimmed, split at spaces and its first part read,
    // giving 51234.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

qint64 heapInUseKiB()
{
    const struct mallinfo2 info = mallinfo2();
    // This is the bytes allocated from the arenas plus the bytes in mmapped blocks, rounded down
    // to whole KiB.
    return qint64((info.uordblks + info.hblkhd) / 1024);
}

qint64 trimmedResidentKiB()
{
    malloc_trim(0);
    return processStatusKiB("VmRSS");
}

double bestSeconds(int rounds, const std::function<double()>& measure)
{
    double best = -1.0;
    for (int round = 0; round < rounds; ++round) {
        const double seconds = measure();
        if (seconds < 0.0) {
            return seconds;
        }
        // The first result becomes the best, and each later one can only lower it: 0.31, 0.29 and
        // 0.30 give 0.29. With zero rounds the result is -1.
        best = best < 0.0 ? seconds : qMin(best, seconds);
    }
    return best;
}

} // namespace zelmora::Bench
