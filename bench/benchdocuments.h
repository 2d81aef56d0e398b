#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

namespace Poppler {
class Document;
class Page;
} // namespace Poppler

namespace zelmora {

namespace Model {
class Document;
class Page;
} // namespace Model

namespace Bench {

// One PDF file opened twice: through the document model with the back end's default render
// hints, and through Poppler directly with the same hints and back end, so that both sides
// rasterise alike. Every page object of both is made up front, as the viewer does, so that
// timings measure rendering and not page lookup.
//
// Owns both documents and their pages, and releases the pages first. Made and destroyed on one
// thread; the model pages may be rendered from any.
class BenchDocuments
{
public:
    // Null, with a message on standard error, when either side cannot open the file or it is
    // locked.
    static std::unique_ptr<BenchDocuments> open(const QString& filePath);

    ~BenchDocuments();

    int pageCount() const { return int(m_pages.size()); }
    Model::Page* page(int index) const { return m_pages[std::size_t(index)].get(); }
    Poppler::Page* popplerPage(int index) const { return m_popplerPages[std::size_t(index)].get(); }

private:
    BenchDocuments();

    std::unique_ptr<Model::Document> m_document;
    std::unique_ptr<Poppler::Document> m_popplerDocument;
    std::vector<std::unique_ptr<Model::Page>> m_pages;
    std::vector<std::unique_ptr<Poppler::Page>> m_popplerPages;
};

// The render hints and back end with which the document model opens PDF files by default, for a
// document that Poppler opened directly.
void applyDefaultRenderHints(Poppler::Document& document);

// Seconds taken by `run`, or a negative number when it reported failure.
double timedSeconds(const std::function<bool()>& run);

// Minor page faults of the calling thread so far: each is a page of memory touched for the first
// time, which the kernel maps and clears.
qint64 threadMinorFaults();

// A field of /proc/self/status in KiB, such as "VmHWM" (the peak resident memory of the process so
// far) or "VmRSS"; negative when it cannot be read.
qint64 processStatusKiB(const QByteArray& field);

// The bytes of the heap that the C library has handed out and not had back (mallinfo2), in KiB.
qint64 heapInUseKiB();

// The resident memory of the process (VmRSS) in KiB after the C library has given back to the
// system what it can of the memory freed (malloc_trim); negative when it cannot be read.
qint64 trimmedResidentKiB();

// The smallest of `rounds` measurements, so that a stray hiccup of the machine hurts neither
// side; negative as soon as one measurement is.
double bestSeconds(int rounds, const std::function<double()>& measure);

} // namespace Bench

} // namespace zelmora
