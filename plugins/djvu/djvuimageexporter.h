#pragma once

#include "plugin_api/idocumentimageexporter.h"
#include "plugins/djvu/backgroundrun.h"

#include <QString>

class DjvuDocument;

// Writes the image of every page of one DjVu document into a folder, one file a page named
// "page-0001.png" (bitonal pages, one bit a pixel) or "page-0001.jpg" (colour pages), the number
// at least four digits wide; a positive limit writes that many pages at most. Pages are rendered
// at their own resolution, in parallel on threads of the exporter's own.
//
// start() and cancel() run on the GUI thread; the work and every signal on the exporter's
// threads. Files appear whole or not at all; those written before a cancel or a failure stay.
class DjvuImageExporter : public IDocumentImageExporter
{
    Q_OBJECT

public:
    DjvuImageExporter(const QString& filePath, const QString& outputFolder, int limit);
    ~DjvuImageExporter() override;

    void start() override;
    void cancel() override;

    // The file name of page pageIndex (from 0) of a document of pageCount pages.
    static QString fileName(int pageIndex, int pageCount, bool bitonal);

private:
    // Run on the exporter's threads.
    void exportPages();
    bool exportPage(DjvuDocument& document, int pageIndex, int pageCount, QString* error);

    const QString m_filePath;
    const QString m_outputFolder;
    const int m_limit;
    // Last, so that it stops the threads before anything they use goes.
    BackgroundRun m_run;
};
