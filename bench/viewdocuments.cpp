/*
 * Turns the benchmark's list of files into PDF files to measure. Named files pass through unless
 * they are DjVu, which a Converter turns into PDF with the plug-in. With none named,
 * DjvuTestDocuments makes the compound document, which is used beside the R manual. Converted PDFs
 * are kept in the folder and reused while not older than their source. Any failure empties the
 * whole list.
 */
#include "bench/viewdocuments.h"

#include "bench/djvutestdocuments.h"
#include "bench/loaderrun.h"

#include <cstdio>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QThread>

namespace zelmora::Bench {

namespace {

// Used without a check here. When it is absent, pageCount later prints "cannot open" and the
// measurement stops.
const QString referenceManualPath = QStringLiteral("/usr/share/R/doc/manual/fullrefman.pdf");
// 1800 s, shared by making the test documents and by each run of the plug-in.
constexpr int conversionTimeoutSeconds = 30 * 60;

bool isDjvu(const QString& filePath)
{
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    // The suffix is compared in lower case, so "Book.DJVU" counts as DjVu.
    return suffix == QLatin1String("djvu") || suffix == QLatin1String("djv");
}

// Converts DjVu files with the plug-in, which is loaded when the first one needs it and stays
// loaded to the end of the process.
class Converter
{
public:
    Converter(const QString& folder, const QString& pluginPath)
        : m_folder(folder)
        , m_loader(pluginPath)
    { }

    // The PDF that the plug-in makes of the DjVu file, kept in the folder beside what else was
    // made; empty, with a message, on failure.
    QString convert(const QString& djvuPath)
    {
        const QFileInfo source(djvuPath);
        // completeBaseName keeps everything up to the last dot, so "/data/a.b.djvu" becomes
        // "a.b-converted.pdf" in the folder.
        const QString pdfPath
            = QDir(m_folder).filePath(source.completeBaseName() + QStringLiteral("-converted.pdf"));
        const QFileInfo made(pdfPath);
        // A missing file has size 0, so it is always made. An existing one is reused unless its
        // source is newer.
        if (made.size() > 0 && made.lastModified() >= source.lastModified()) {
            return pdfPath;
        }
        // The plug-in is loaded once and kept. An empty file name means no plug-in. A failed load
        // leaves m_plugin null, so the next DjVu file tries to load it again.
        if (m_plugin == nullptr
            && (m_loader.fileName().isEmpty()
                || (m_plugin = loadDocumentPlugin(m_loader)) == nullptr)) {
            std::fprintf(stderr, "no DjVu plug-in to convert %s (build djvuplugin)\n",
                         qPrintable(djvuPath));
            return {};
        }
        std::printf("converting %s with the DjVu plug-in into %s\n", qPrintable(djvuPath),
                    qPrintable(pdfPath));
        std::fflush(stdout);
        const LoaderOutcome outcome
            = runLoader(*m_plugin, source.absoluteFilePath(), conversionTimeoutSeconds);
        if (!outcome.succeeded) {
            std::fprintf(stderr, "the DjVu plug-in did not convert %s: %s\n", qPrintable(djvuPath),
                         qPrintable(outcome.message));
            return {};
        }
        // A conversion that cannot be written out yields an empty path, like any other failure.
        return keep(outcome, pdfPath) ? pdfPath : QString();
    }

private:
    // The plug-in's file goes when the process ends, so it is copied.
    static bool keep(const LoaderOutcome& outcome, const QString& pdfPath)
    {
        // The outcome carries either the bytes or a file; a non-empty path wins over the bytes.
        QByteArray data = outcome.pdfData;
        if (!outcome.pdfPath.isEmpty()) {
            QFile converted(outcome.pdfPath);
            if (!converted.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(outcome.pdfPath));
                return false;
            }
            data = converted.readAll();
        }
        // Writing to ".part" and renaming means the PDF's own name only ever holds a complete
        // file. The old file is removed first because QFile::rename does not replace an existing
        // file.
        const QString partPath = pdfPath + QStringLiteral(".part");
        QFile part(partPath);
        if (!part.open(QIODevice::WriteOnly) || part.write(data) != data.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(partPath));
            return false;
        }
        part.close();
        QFile::remove(pdfPath);
        return QFile::rename(partPath, pdfPath);
    }

    const QString m_folder;
    QPluginLoader m_loader;
    // Null until the first conversion loads it.
    IDocumentPlugin* m_plugin = nullptr;
};

} // namespace

QStringList viewDocuments(const QStringList& named, const QString& folder,
                          const QString& pluginPath)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folder));
        return {};
    }
    QStringList sources = named;
    if (sources.isEmpty()) {
        // Made only when no file is named. Its path goes through the same conversion loop below
        // when its suffix marks it as DjVu.
        const DjvuTestDocuments made(folder, QThread::idealThreadCount(), conversionTimeoutSeconds);
        sources = QStringList {referenceManualPath, made.compound().path};
    }

    Converter converter(folder, pluginPath);
    QStringList documents;
    for (const QString& source : std::as_const(sources)) {
        // Order is kept. The first failure returns an empty list and drops the documents already
        // resolved.
        const QString document = isDjvu(source) ? converter.convert(source) : source;
        if (document.isEmpty()) {
            return {};
        }
        documents.append(document);
    }
    return documents;
}

} // namespace zelmora::Bench
