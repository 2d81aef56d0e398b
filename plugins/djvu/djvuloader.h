#pragma once

#include "plugin_api/idocumentloader.h"
#include "plugins/djvu/backgroundrun.h"

#include <QString>

// Converts one DjVu document to a PDF file in the per-user Temp folder, on threads of its own
// (not Qt's global pool, which renders the viewer's pages): the pages are converted in
// parallel, then written in order.
//
// start() and cancel() run on the GUI thread; the conversion and every signal on the loader's
// threads. Cancelling stops before the next page; the run then ends with failed(""). Destroying
// the loader cancels it and waits for its threads. The PDF is named after the document's path,
// so converting the same document again replaces the file of the last time.
class DjvuLoader : public IDocumentLoader
{
    Q_OBJECT

public:
    explicit DjvuLoader(const QString& filePath);
    ~DjvuLoader() override;

    void start() override;
    void cancel() override;

    // The PDF file made for the document at filePath.
    static QString outputPath(const QString& filePath);

private:
    // Runs on the loader's thread.
    void convert();

    const QString m_filePath;
    // Last, so that it stops the threads before anything they use goes.
    BackgroundRun m_run;
};
