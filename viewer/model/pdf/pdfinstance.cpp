#include "viewer/model/pdf/pdfinstance.h"

#include <poppler-qt6.h>

namespace zelmora::Model {

PdfInstance::PdfInstance(std::unique_ptr<Poppler::Document> document)
    : m_document(std::move(document))
    , m_paperColor(m_document->paperColor())
{ }

// The pages point into the document, so they go first.
PdfInstance::~PdfInstance()
{
    m_pages.clear();
}

// The new document draws on Poppler's paper colour until it is given the pool's.
std::unique_ptr<Poppler::Document>
PdfInstance::replaceDocument(std::unique_ptr<Poppler::Document> document)
{
    m_pages.clear();
    std::swap(m_document, document);
    m_paperColor = m_document->paperColor();
    return document;
}

// Poppler crashes when a locked document is asked for its pages.
Poppler::Page* PdfInstance::page(int index)
{
    if (index < 0 || m_document->isLocked() || index >= m_document->numPages()) {
        return nullptr;
    }
    if (m_pages.size() <= size_t(index)) {
        m_pages.resize(size_t(m_document->numPages()));
    }
    std::unique_ptr<Poppler::Page>& page = m_pages[size_t(index)];
    if (!page) {
        page = m_document->page(index);
    }
    return page.get();
}

void PdfInstance::applyPaperColor(const QColor& paperColor)
{
    if (paperColor.isValid() && paperColor != m_paperColor) {
        m_document->setPaperColor(paperColor);
        m_paperColor = paperColor;
    }
}

} // namespace zelmora::Model
