/*
 * A document plug-in whose every call is forwarded to ScriptedActions with this as the root
 * object. Loaders and exporters it makes therefore record this plug-in, and their behaviour comes
 * from each document's script.
 */
#include "tests/main/testplugins/scripteddocumentplugin.h"

#include "tests/main/testplugins/scriptedactions.h"

namespace zelmora::Test {

QStringList ScriptedDocumentPlugin::supportedExtensions() const
{
    // The entries are returned exactly as written, including the dot-less, capitalised, padded and
    // blank forms. Turning them into keys is left to the caller.
    return {QStringLiteral("sdoc"), QStringLiteral(".SDOC2"), QStringLiteral(" .Sdz "),
            QStringLiteral("   ")};
}

IDocumentLoader* ScriptedDocumentPlugin::createLoader(const QString& path)
{
    return ScriptedActions::createLoader(path, this);
}

bool ScriptedDocumentPlugin::supportsImageExport(const QString& path) const
{
    return ScriptedActions::supportsImageExport(path);
}

IDocumentImageExporter* ScriptedDocumentPlugin::createImageExporter(const QString& path,
                                                                    const QString& outputFolder,
                                                                    int limit)
{
    return ScriptedActions::createImageExporter(path, outputFolder, limit, this);
}

} // namespace zelmora::Test
