#pragma once

#include "plugins/djvu/pdfwriter/convertedpage.h"
#include "plugins/djvu/pdfwriter/outlineentry.h"
#include "plugins/djvu/pdfwriter/pdfnavigation.h"
#include "plugins/djvu/pdfwriter/pdfobjectwriter.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include <QString>
#include <QTemporaryFile>

class CharacterCodes;
class ImageStore;

// Writes the converted pages of a document as one PDF file while the pages are still being
// converted: each page, with its images (read back from the image store), its content stream and
// its links as link annotations, is written as soon as every page before it has been, so that at
// the end only the embedded glyphless Type0 font of the invisible text (its ToUnicode map from
// the document's character codes), the outline, the page tree and the cross-reference table
// remain. Streams are passed through as the converting threads compressed them.
//
// The file appears whole or not at all: it is written beside its final path and renamed into
// place by finish(); a writer destroyed before that leaves nothing behind. Pages that arrive
// before their turn wait in memory without their images, which stay in the store.
//
// addPage() runs on the converting threads, any number at once; whichever thread hands over the
// page whose turn it is writes it and the waiting pages after it, while the others go on
// converting. open() and finish() run on one thread, before and after every addPage().
class PdfFileWriter
{
public:
    PdfFileWriter(int pageCount, ImageStore& images);

    // False, with a message for the user in error, when the file cannot be made.
    bool open(const QString& filePath, QString* error);
    // Takes page pageIndex (from 0); false, with a message for the user in error, when the file
    // cannot take the pages written so far.
    bool addPage(int pageIndex, ConvertedPage page, QString* error);
    // Writes the rest of the file and renames it into place; false, with a message for the user
    // in error, when that fails or a page is missing.
    bool finish(const std::vector<OutlineEntry>& outline, const CharacterCodes& codes,
                QString* error);

private:
    // The objects of reserved numbers: the pages are pageObject(0) onwards.
    static constexpr int catalogueObject = 1;
    static constexpr int pageTreeObject = 2;
    static constexpr int fontObject = 3;
    static int pageObject(int pageIndex) { return 4 + pageIndex; }

    void writePage(int pageIndex, const ConvertedPage& page);
    QByteArray writeImages(const ConvertedPage& page);
    void writeFont(const CharacterCodes& codes);
    // The message for the user, with detail when there is one.
    QString failure(const QString& detail) const;

    const int m_pageCount;
    ImageStore& m_images;
    QString m_filePath;
    // Written beside its final path and renamed into place, without waiting for the disk: a file
    // lost to a power failure is converted again.
    QTemporaryFile m_file;
    PdfObjectWriter m_objects {m_file};
    PdfNavigation m_navigation {m_objects, pageObject(0), m_pageCount};

    // Guards the pages waiting for their turn and which thread writes.
    std::mutex m_lock;
    std::map<int, ConvertedPage> m_waiting;
    int m_nextPage = 0;
    bool m_writing = false;
    // Set, with m_failureDetail, by the writing thread when a write failed.
    std::atomic<bool> m_failed {false};
    QString m_failureDetail;
};
