#pragma once

#include "plugin_api/idocumentimageexporter.h"
#include "plugins/djvu/converterprocess.h"

#include <memory>

#include <QString>

class WorkFolder;

// Writes the image of every page of one DjVu document into a folder (see exportDocumentImages
// for the files), through the DjVu converter process, so that no fault of the DjVu library on a
// hostile document reaches the viewer.
//
// GUI thread only: start(), cancel() and every signal. Cancelling, or destroying the exporter,
// kills the converter at once. Files appear whole or not at all: the converter writes each in a
// hidden work folder inside the output folder, which goes with the exporter; those moved into
// place before a cancel or a failure stay. A work folder that an earlier exporter into the same
// folder left behind when its process was killed is removed when an exporter starts there.
class DjvuImageExporter : public IDocumentImageExporter
{
    Q_OBJECT

public:
    DjvuImageExporter(const QString& filePath, const QString& outputFolder, int limit);
    ~DjvuImageExporter() override;

    void start() override;
    void cancel() override;

private:
    void onMessage(const ConverterProtocol::Message& message);
    void failLater(const QString& message);

    const QString m_filePath;
    const QString m_outputFolder;
    const int m_limit;
    std::unique_ptr<WorkFolder> m_workFolder;
    // Last, so that it kills the converter before the work folder goes.
    std::unique_ptr<ConverterProcess> m_converter;
};
