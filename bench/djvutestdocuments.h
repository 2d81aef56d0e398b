#pragma once

#include <functional>

#include <QString>

namespace zelmora::Bench {

// A DjVu file to measure, with a short name for the table and where it came from.
struct BenchDjvu
{
    QString name;
    QString path;
    QString origin;
};

// The DjVu documents that the benchmark makes, once, in a folder that keeps
// them between runs:
// - bitonal: the 236-page R manual "Writing R Extensions" (package r-doc-pdf) converted with
//   --monochrome, so that every page is a JB2 mask with a hidden text layer, as scanned books
//   usually are;
// - colour: a 40-page PDF of magazine-like colour pages that this program writes, converted
//   without --monochrome into compound pages (JB2 text, IW44 foreground and background) with a
//   hidden text layer;
// - compound: the 311-page gnuplot manual (package gnuplot-doc) converted without --monochrome,
//   so that every page is a compound page (JB2 text and figures, palette colours, a white IW44
//   background) with a text layer, links and an outline;
// - scanned: 50 magazine-like colour pages as a scanner would give them, pictures without a text
//   layer: rendered at 150 dpi with pdftoppm, each page made a photographic IW44 page with c44
//   and the pages bundled with djvm.
// A file is written under a temporary name and renamed when complete, so that an interrupted run
// leaves nothing that a later one would take for made. Main thread only; needs a QGuiApplication.
class DjvuTestDocuments
{
public:
    DjvuTestDocuments(const QString& folder, int jobs, int timeoutSeconds);

    // An empty path, with a message on standard error, when a document cannot be made.
    BenchDjvu bitonal() const;
    BenchDjvu colour() const;
    BenchDjvu compound() const;
    BenchDjvu scanned() const;

private:
    using Conversion = std::function<bool(const QString& pdfPath, const QString& djvuPath)>;

    // The DjVu file made once by convert from a PDF of pageCount pages that ColourPdfWriter
    // writes once.
    BenchDjvu fromWrittenPdf(const BenchDjvu& named, const QString& pdfName, int pageCount,
                             const QString& fileName, const Conversion& convert) const;
    bool scansToDjvu(const QString& pdfPath, const QString& djvuPath) const;
    bool pdfToDjvu(const QStringList& options, const QString& pdfPath,
                   const QString& djvuPath) const;
    // The DjVu file made once with pdf2djvu and options from the PDF of a Debian package.
    BenchDjvu fromPackagePdf(const BenchDjvu& named, const QString& pdfPath, const QString& package,
                             const QString& fileName, const QStringList& options) const;

    const QString m_folder;
    const int m_jobs;
    const int m_timeoutSeconds;
};

} // namespace zelmora::Bench
