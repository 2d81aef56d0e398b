#include "viewer/model/pdf/content/pdfcontentreader.h"

#include "viewer/model/pdf/content/blockfilesource.h"
#include "viewer/model/pdf/content/pagecontentcounter.h"
#include "viewer/model/pdf/content/pagetreeindex.h"

#include <exception>

#include <qpdf/QPDF.hh>

namespace zelmora::Model {

namespace {

// qpdf keeps every object that it has read until the QPDF goes, and reads all the objects of an
// object stream at once: counting the 2,400 pages of a manual made of object streams kept some
// 200 MiB, a third of it for the links of its index, and a page of 20,000 small forms 100 MiB.
// The reading starts anew once it has read this many pages, each annotation or XObject counting
// for a part of one, which bounds what it keeps to some ten megabytes for a few milliseconds of
// reopening the file now and then.
constexpr int pagesPerReading = 128;
constexpr int objectsPerPage = 32;

} // namespace

PdfContentReader::PdfContentReader(PdfSource source)
    : m_source(std::move(source))
    , m_pageTree(std::make_unique<PageTreeIndex>())
{ }

PdfContentReader::~PdfContentReader() = default;

// qpdf reports every failure by exception; they end here, at the edge of the library, and leave
// the page uncounted.
PdfContentReader::Outcome PdfContentReader::count(int index, int numberOfPages,
                                                  const QByteArray& password,
                                                  const std::function<bool()>& shouldStop,
                                                  ContentCost& cost)
{
    open(numberOfPages, password);
    if (!m_pdf) {
        return Outcome::Uncounted;
    }
    Outcome outcome = Outcome::Uncounted;
    try {
        QPDFObjectHandle page = m_pageTree->page(index);
        if (page.isDictionary()) {
            switch (m_counter->count(page, shouldStop, cost)) {
            case PageContentCounter::Result::Counted:
                outcome = Outcome::Counted;
                break;
            case PageContentCounter::Result::Stopped:
                outcome = Outcome::Stopped;
                break;
            case PageContentCounter::Result::TooManyObjects:
                // Drawn with the render's own check, which stops it.
                break;
            }
        }
    } catch (const std::exception&) { }
    m_pagesRead += 1 + m_counter->objectsRead() / objectsPerPage;
    if (m_pagesRead >= pagesPerReading) {
        close();
    }
    return outcome;
}

void PdfContentReader::open(int numberOfPages, const QByteArray& password)
{
    if (!m_pdf && !m_unreadable) {
        m_unreadable = !tryOpen(numberOfPages, password);
    }
}

void PdfContentReader::close()
{
    m_counter.reset();
    m_pdf.reset();
    m_pagesRead = 0;
}

// A file that changed since it was loaded could have other pages than those Poppler shows.
bool PdfContentReader::tryOpen(int numberOfPages, const QByteArray& password)
{
    try {
        auto file = std::make_shared<BlockFileSource>(m_source.filePath);
        if (m_source.filePath.isEmpty() || !file->isOpen() || !m_source.isUnchanged()) {
            return false;
        }
        auto pdf = std::make_unique<QPDF>();
        pdf->setSuppressWarnings(true);
        pdf->processInputSource(file, password.isEmpty() ? nullptr : password.constData());
        m_pageTree->setDocument(*pdf);
        if (m_pageTree->pageCount() != numberOfPages) {
            return false;
        }
        m_pdf = std::move(pdf);
        m_counter = std::make_unique<PageContentCounter>();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace zelmora::Model
