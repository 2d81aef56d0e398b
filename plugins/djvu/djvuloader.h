#pragma once

#include "plugin_api/idocumentloader.h"
#include "plugins/djvu/converterprocess.h"

#include <memory>

#include <QString>

class WorkFolder;

// Converts one DjVu document to a PDF file in the per-user Temp folder. The DjVu converter
// process decodes and writes the PDF in a work folder of the loader's own, so that no fault of
// the DjVu library on a hostile document reaches the viewer; the finished PDF is then moved to
// outputPath(). A page that does not decode becomes a blank page, said once in the progress
// detail; the document fails only when no page decodes.
//
// GUI thread only: start(), cancel() and every signal. Cancelling, or destroying the loader,
// kills the converter at once; a cancelled run ends with failed(""). The work folder goes with
// the loader. The PDF is named after the document's path, so converting the same document again
// replaces the file of the last time. Work folders that earlier loaders left behind when their
// process was killed are removed when a loader starts (WorkFolder::removeAbandoned).
class DjvuLoader : public IDocumentLoader
{
    Q_OBJECT

public:
    explicit DjvuLoader(const QString& filePath);
    ~DjvuLoader() override;

    void start() override;
    void cancel() override;

    // The PDF file made for the document at filePath: a shortened stem of the document's name
    // and a hash of its path, so that the name fits any file system whatever the document's.
    static QString outputPath(const QString& filePath);

    // Removes the work folders in the per-user Temp folder whose process has ended.
    static void removeAbandonedWorkFolders();

private:
    void onMessage(const ConverterProtocol::Message& message);
    void failLater(const QString& message);

    const QString m_filePath;
    const QString m_fileName;
    int m_pagesDone = 0;
    std::unique_ptr<WorkFolder> m_workFolder;
    // Last, so that it kills the converter before the work folder goes.
    std::unique_ptr<ConverterProcess> m_converter;
};
