/*
 * Each method forwards to ScriptedActions and passes this as the plug-in root object. The loaders,
 * exporters and widgets it makes therefore record this plug-in. Answers come from the document's
 * script, read again on each call.
 */
#include "tests/main/testplugins/bothkindsplugin.h"

#include "tests/main/testplugins/scriptedactions.h"

namespace zelmora::Test {

QStringList BothKindsPlugin::supportedExtensions() const
{
    // The only extension, already in the form with a leading dot and in lower case.
    return {QStringLiteral(".both")};
}

IDocumentLoader* BothKindsPlugin::createLoader(const QString& path)
{
    return ScriptedActions::createLoader(path, this);
}

bool BothKindsPlugin::supportsImageExport(const QString& path) const
{
    return ScriptedActions::supportsImageExport(path);
}

IDocumentImageExporter* BothKindsPlugin::createImageExporter(const QString& path,
                                                             const QString& outputFolder, int limit)
{
    return ScriptedActions::createImageExporter(path, outputFolder, limit, this);
}

QWidget* BothKindsPlugin::createDocumentWidget(const QString& path, QWidget* parent,
                                               IDocumentWidgetHost* host, QString* errorText)
{
    return ScriptedActions::createDocumentWidget(path, parent, host, errorText, this);
}

bool BothKindsPlugin::supportsBookmarks(const QString& path) const
{
    return ScriptedActions::supportsBookmarks(path);
}

} // namespace zelmora::Test
