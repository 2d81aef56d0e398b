#include "viewer/model/pdf/pdfcontentcosts.h"

#include "viewer/model/pdf/blockfilesource.h"
#include "viewer/model/pdf/pagecontentcounter.h"
#include "viewer/model/pdf/pagetreeindex.h"

#include <exception>

#include <QtDebug>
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

PdfContentCosts::PdfContentCosts(PdfSource source)
    : m_source(std::move(source))
{ }

PdfContentCosts::~PdfContentCosts() = default;

// qpdf reports every failure by exception; they end here, at the edge of the library, and leave
// the page uncounted.
PdfContentCosts::Count PdfContentCosts::count(int index, int numberOfPages,
                                              const QByteArray& password,
                                              const std::function<bool()>& shouldStop)
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    if (index < 0 || index >= numberOfPages) {
        return {};
    }
    if (m_pages.size() != std::size_t(numberOfPages)) {
        m_pages.assign(std::size_t(numberOfPages), Page());
    }
    Page& page = m_pages[std::size_t(index)];
    if (page.state == PageState::Unknown && !m_pdf
        && (m_unreadable || !open(numberOfPages, password))) {
        page.state = PageState::Uncounted;
    }
    if (page.state == PageState::Unknown) {
        page.state = PageState::Uncounted;
        try {
            QPDFObjectHandle object = m_pageTree->page(index);
            if (object.isDictionary()) {
                const std::optional<ContentCost> cost = m_counter->count(object, shouldStop);
                if (!cost) {
                    page.state = PageState::Unknown;
                    return {Outcome::Stopped, {}};
                }
                page = {PageState::Counted, *cost};
                if (!cost->allowsText()) {
                    report(index, *cost);
                }
            }
        } catch (const std::exception&) { }
        m_pagesRead += 1 + (m_counter ? m_counter->objectsRead() / objectsPerPage : 0);
        if (m_pagesRead >= pagesPerReading) {
            close();
        }
    }
    return page.state == PageState::Counted ? Count {Outcome::Counted, page.cost} : Count();
}

void PdfContentCosts::prepare(int numberOfPages, const QByteArray& password)
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    if (!m_pdf && !m_unreadable) {
        open(numberOfPages, password);
    }
}

void PdfContentCosts::release()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    close();
}

void PdfContentCosts::close()
{
    m_counter.reset();
    m_pageTree.reset();
    m_pdf.reset();
    m_pagesRead = 0;
}

bool PdfContentCosts::isOpen() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_pdf != nullptr;
}

// A file that changed since it was loaded could have other pages than those Poppler shows.
bool PdfContentCosts::open(int numberOfPages, const QByteArray& password)
{
    try {
        auto file = std::make_shared<BlockFileSource>(m_source.filePath);
        if (!m_source.filePath.isEmpty() && file->isOpen() && m_source.isUnchanged()) {
            auto pdf = std::make_unique<QPDF>();
            pdf->setSuppressWarnings(true);
            pdf->processInputSource(file, password.isEmpty() ? nullptr : password.constData());
            auto pageTree = std::make_unique<PageTreeIndex>(*pdf);
            if (pageTree->pageCount() == numberOfPages) {
                m_pdf = std::move(pdf);
                m_pageTree = std::move(pageTree);
                m_counter = std::make_unique<PageContentCounter>();
                return true;
            }
        }
    } catch (const std::exception&) { }
    m_unreadable = true;
    return false;
}

void PdfContentCosts::report(int index, const ContentCost& cost) const
{
    qWarning("Page %d of %s runs past the content budget (%llu operations, %llu bytes of text, "
             "%llu font setups): it is read as damaged, %s",
             index + 1, qUtf8Printable(m_source.filePath),
             static_cast<unsigned long long>(cost.operations),
             static_cast<unsigned long long>(cost.shownBytes),
             static_cast<unsigned long long>(cost.fontSetups),
             cost.allowsDrawing() ? "without text" : "blank and without text");
}

} // namespace zelmora::Model
