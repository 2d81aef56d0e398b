#include "bench/djvutestdocuments.h"

#include "bench/colourpdfwriter.h"
#include "bench/toolrun.h"

#include <cstdio>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zelmora::Bench {

namespace {

const QString manualPath = QStringLiteral("/usr/share/R/doc/manual/R-exts.pdf");
const QString gnuplotManualPath = QStringLiteral("/usr/share/doc/gnuplot/gnuplot.pdf");
constexpr int colourPageCount = 40;
constexpr int scannedPageCount = 50;
constexpr int scannedDpi = 150;

// The file at path, made by `make` into a temporary file of the same folder unless it is there
// already.
bool madeOnce(const QString& path, const std::function<bool(const QString&)>& make)
{
    if (QFileInfo(path).size() > 0) {
        return true;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "cannot make the folder of %s\n", qPrintable(path));
        return false;
    }
    const QString partPath = path + QStringLiteral(".part");
    if (!make(partPath)) {
        QFile::remove(partPath);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(partPath, path)) {
        std::fprintf(stderr, "cannot rename %s to %s\n", qPrintable(partPath), qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

DjvuTestDocuments::DjvuTestDocuments(const QString& folder, int jobs, int timeoutSeconds)
    : m_folder(folder)
    , m_jobs(jobs)
    , m_timeoutSeconds(timeoutSeconds)
{ }

BenchDjvu DjvuTestDocuments::bitonal() const
{
    return fromPackagePdf({QStringLiteral("R-exts bitonal"),
                           {},
                           QStringLiteral("pdf2djvu --monochrome of ") + manualPath},
                          manualPath, QStringLiteral("r-doc-pdf"),
                          QStringLiteral("r-exts-bitonal.djvu"), {QStringLiteral("--monochrome")});
}

BenchDjvu DjvuTestDocuments::compound() const
{
    return fromPackagePdf({QStringLiteral("gnuplot compound"),
                           {},
                           QStringLiteral("pdf2djvu (colour) of ") + gnuplotManualPath},
                          gnuplotManualPath, QStringLiteral("gnuplot-doc"),
                          QStringLiteral("gnuplot-compound.djvu"), {});
}

BenchDjvu DjvuTestDocuments::fromPackagePdf(const BenchDjvu& named, const QString& pdfPath,
                                            const QString& package, const QString& fileName,
                                            const QStringList& options) const
{
    BenchDjvu document = named;
    if (!QFileInfo::exists(pdfPath)) {
        std::fprintf(stderr, "%s is missing: install the package %s\n", qPrintable(pdfPath),
                     qPrintable(package));
        return document;
    }
    const QString path = QDir(m_folder).filePath(fileName);
    const bool made = madeOnce(path, [this, &options, &pdfPath](const QString& partPath) {
        return pdfToDjvu(options, pdfPath, partPath);
    });
    document.path = made ? path : QString();
    return document;
}

BenchDjvu DjvuTestDocuments::colour() const
{
    return fromWrittenPdf({QStringLiteral("colour compound"),
                           {},
                           QStringLiteral("pdf2djvu (colour) of %1 magazine-like pages written by "
                                          "this program")
                               .arg(colourPageCount)},
                          QStringLiteral("colour-magazine.pdf"), colourPageCount,
                          QStringLiteral("colour-magazine.djvu"),
                          [this](const QString& pdfPath, const QString& djvuPath) {
                              return pdfToDjvu({}, pdfPath, djvuPath);
                          });
}

BenchDjvu DjvuTestDocuments::scanned() const
{
    return fromWrittenPdf({QStringLiteral("colour scans"),
                           {},
                           QStringLiteral("c44 of %1 magazine-like pages written by this program "
                                          "and rendered at %2 dpi, bundled with djvm")
                               .arg(scannedPageCount)
                               .arg(scannedDpi)},
                          QStringLiteral("colour-scans.pdf"), scannedPageCount,
                          QStringLiteral("colour-scans.djvu"),
                          [this](const QString& pdfPath, const QString& djvuPath) {
                              return scansToDjvu(pdfPath, djvuPath);
                          });
}

BenchDjvu DjvuTestDocuments::fromWrittenPdf(const BenchDjvu& named, const QString& pdfName,
                                            int pageCount, const QString& fileName,
                                            const Conversion& convert) const
{
    const QDir folder(m_folder);
    const QString pdfPath = folder.filePath(pdfName);
    const QString path = folder.filePath(fileName);
    const bool made = madeOnce(pdfPath,
                               [pageCount](const QString& partPath) {
                                   return ColourPdfWriter::write(partPath, pageCount);
                               })
        && madeOnce(path, [&convert, &pdfPath](const QString& partPath) {
                          return convert(pdfPath, partPath);
                      });
    BenchDjvu document = named;
    document.path = made ? path : QString();
    return document;
}

bool DjvuTestDocuments::scansToDjvu(const QString& pdfPath, const QString& djvuPath) const
{
    if (!toolInstalled(QStringLiteral("pdftoppm"), QStringLiteral("poppler-utils"))
        || !toolInstalled(QStringLiteral("c44"), QStringLiteral("djvulibre-bin"))
        || !toolInstalled(QStringLiteral("djvm"), QStringLiteral("djvulibre-bin"))) {
        return false;
    }
    const QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder for the scans\n");
        return false;
    }
    std::printf("making %s from %s with pdftoppm, c44 and djvm (once; a minute or two)\n",
                qPrintable(djvuPath), qPrintable(pdfPath));
    std::fflush(stdout);
    const QString prefix = QDir(work.path()).filePath(QStringLiteral("page"));
    if (!runTool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(scannedDpi), pdfPath, prefix},
                 m_timeoutSeconds)
             .succeeded) {
        return false;
    }
    // pdftoppm writes PPM files and pads the page numbers to one width, so that the names sort in
    // page order.
    const QStringList scans
        = QDir(work.path()).entryList({QStringLiteral("page*.ppm")}, QDir::Files, QDir::Name);
    QStringList arguments {QStringLiteral("-c"), djvuPath};
    for (const QString& scan : std::as_const(scans)) {
        const QString scanPath = QDir(work.path()).filePath(scan);
        const QString pagePath = scanPath.chopped(4) + QStringLiteral(".djvu");
        if (!runTool(QStringLiteral("c44"),
                     {QStringLiteral("-dpi"), QString::number(scannedDpi), scanPath, pagePath},
                     m_timeoutSeconds)
                 .succeeded) {
            return false;
        }
        arguments.append(pagePath);
    }
    return !scans.isEmpty()
        && runTool(QStringLiteral("djvm"), arguments, m_timeoutSeconds).succeeded;
}

bool DjvuTestDocuments::pdfToDjvu(const QStringList& options, const QString& pdfPath,
                                  const QString& djvuPath) const
{
    if (!toolInstalled(QStringLiteral("pdf2djvu"), QStringLiteral("pdf2djvu"))) {
        return false;
    }
    std::printf("making %s from %s with pdf2djvu -j%d (once; a minute or two)\n",
                qPrintable(djvuPath), qPrintable(pdfPath), m_jobs);
    std::fflush(stdout);
    const QStringList arguments = options
        + QStringList {QStringLiteral("-j%1").arg(m_jobs), QStringLiteral("-o"), djvuPath, pdfPath};
    return runTool(QStringLiteral("pdf2djvu"), arguments, m_timeoutSeconds).succeeded;
}

} // namespace zelmora::Bench
