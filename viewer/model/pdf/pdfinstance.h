#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QMutex>

namespace Poppler {
class Document;
class Page;
} // namespace Poppler

namespace zelmora::Model {

// One Poppler document of a file, with the lock that every call into it is made under, and its
// Poppler pages, each made when first asked for and kept while the instance lives.
//
// Poppler is not thread-safe within one document, but separate documents of the same file may
// be used from separate threads at once. Every method except mutex() requires the caller to hold
// the mutex. Owned by the instance pool of a PdfDocument.
class PdfInstance
{
public:
    explicit PdfInstance(std::unique_ptr<Poppler::Document> document);
    ~PdfInstance();

    QMutex* mutex() { return &m_mutex; }

    Poppler::Document* document() const { return m_document.get(); }

    // Takes `document` in place of the current one, whose pages go with it; returns the current
    // one.
    std::unique_ptr<Poppler::Document> replaceDocument(std::unique_ptr<Poppler::Document> document);

    // Null when there is no such page or Poppler cannot read it.
    Poppler::Page* page(int index);

    // Sets the paper colour unless the instance already draws on it.
    void applyPaperColor(const QColor& paperColor);

private:
    QMutex m_mutex;
    std::unique_ptr<Poppler::Document> m_document;
    std::vector<std::unique_ptr<Poppler::Page>> m_pages;
    QColor m_paperColor;
};

} // namespace zelmora::Model
