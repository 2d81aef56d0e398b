#pragma once

#include "plugin_api/idocumentimageexporter.h"
#include "tests/main/testplugins/documentscript.h"
#include "tests/main/testplugins/scriptedrun.h"

namespace zelmora::Test {

// An image exporter that does what the document's script says (DocumentScript::ImageExport):
// writes its small PNG images into the output folder with their signals, then one final signal,
// inside start() or from a thread of its own.
//
// Carries the dynamic properties "documentPath", "outputFolder" and "limit" (as it was made) and
// "pluginObject" (the root object of the plug-in that made it). Owned by its user; safe to delete
// at any time. Its signals may be emitted on its own thread.
class ScriptedImageExporter : public IDocumentImageExporter
{
    Q_OBJECT

public:
    ScriptedImageExporter(const QString& documentPath, const QString& outputFolder, int limit,
                          DocumentScript::ImageExport script, QObject* plugin);
    ~ScriptedImageExporter() override;

    void start() override;
    void cancel() override;

    // The images written: the script's number, or limit when that is 0 or more and smaller.
    static int imageCount(int scripted, int limit);
    // "image-001.png" and so on.
    static QString imageFileName(int index);

private:
    // Run on the run's thread.
    bool writeImage(int index, QString* error);
    void finish();

    const DocumentScript::ImageExport m_script;
    const QString m_outputFolder;
    const int m_count;
    // Last, so that its thread is joined before the rest goes.
    ScriptedRun m_run;
};

} // namespace zelmora::Test
