#pragma once

#include "viewer/model/pdf/content/contentcost.h"
#include "viewer/model/pdf/content/pdfsource.h"

#include <functional>
#include <memory>

#include <QByteArray>

class QPDF;

namespace zelmora::Model {

class PageContentCounter;
class PageTreeIndex;

// qpdf's reading of one PDF file, for counting the content of its pages (PageContentCounter).
// Opened when first needed, only while the file is as it was loaded and holds the number of pages
// that Poppler found; once the file could not be read, it is not tried again. qpdf keeps every
// object it reads, so the reading starts anew after some pages.
//
// Not thread-safe: PdfContentCosts uses it under its mutex. qpdf's failures end here.
class PdfContentReader
{
public:
    enum class Outcome { Counted, Stopped, Uncounted };

    explicit PdfContentReader(PdfSource source);
    ~PdfContentReader();

    // Counts the page with the 0-based index into `cost`. `password` holds the bytes that
    // unlocked the file, empty for none; `numberOfPages` is Poppler's count.
    Outcome count(int index, int numberOfPages, const QByteArray& password,
                  const std::function<bool()>& shouldStop, ContentCost& cost);

    // Opens the reading unless it is open or the file could not be read.
    void open(int numberOfPages, const QByteArray& password);
    void close();
    bool isOpen() const { return m_pdf != nullptr; }

private:
    bool tryOpen(int numberOfPages, const QByteArray& password);

    const PdfSource m_source;
    std::unique_ptr<QPDF> m_pdf;
    // What it found of the page tree, which serves every reading of the file.
    const std::unique_ptr<PageTreeIndex> m_pageTree;
    std::unique_ptr<PageContentCounter> m_counter;
    // Pages counted since the file was opened, with the objects they hold.
    int m_pagesRead = 0;
    bool m_unreadable = false;
};

} // namespace zelmora::Model
