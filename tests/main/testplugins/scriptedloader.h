#pragma once

#include "plugin_api/idocumentloader.h"
#include "tests/main/testplugins/documentscript.h"
#include "tests/main/testplugins/scriptedrun.h"

namespace zelmora::Test {

// A loader that does what the document's script says (DocumentScript::Loader): its progress
// signals, then one final signal, inside start() or from a thread of its own.
//
// Carries the dynamic properties "documentPath" (the path it was made for, as given) and
// "pluginObject" (the root object of the plug-in that made it), so that a test can tell which of
// several copies of a plug-in library answered. Owned by its user; safe to delete at any time.
// Its signals may be emitted on its own thread.
class ScriptedLoader : public IDocumentLoader
{
    Q_OBJECT

public:
    ScriptedLoader(const QString& documentPath, DocumentScript::Loader script, QObject* plugin);
    ~ScriptedLoader() override;

    void start() override;
    void cancel() override;

private:
    // Run on the run's thread.
    bool step(int index);
    void finish();
    void emitWarnings();

    const DocumentScript::Loader m_script;
    // Last, so that its thread is joined before the script goes.
    ScriptedRun m_run;
};

} // namespace zelmora::Test
