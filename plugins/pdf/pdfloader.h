#pragma once

#include "plugin_api/idocumentloader.h"

#include <QString>

// Hands a PDF file to the viewer as it is: start() checks that the file can be read and begins
// like a PDF, then answers pdfFileReady with the path it was given, or failed with a message
// naming the file. Nothing is converted and no file is made.
//
// All work happens inside start(), on the GUI thread, so the final signal always arrives before
// start() returns. Made without a parent; its user owns it and may delete it once the final
// signal has arrived.
class PdfLoader : public IDocumentLoader
{
    Q_OBJECT

public:
    explicit PdfLoader(const QString& path);

    void start() override;
    void cancel() override;

private:
    // The reason the file cannot be shown, or an empty string when it is a readable PDF.
    QString problem() const;

    const QString m_path;
    bool m_cancelled = false;
    bool m_finished = false;
};
