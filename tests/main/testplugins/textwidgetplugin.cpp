/*
 * Serves "wdoc" documents by passing widget creation and the bookmark question to ScriptedActions,
 * with itself as the plug-in object.
 */
#include "tests/main/testplugins/textwidgetplugin.h"

#include "tests/main/testplugins/scriptedactions.h"

namespace zelmora::Test {

QStringList TextWidgetPlugin::supportedExtensions() const
{
    return {QStringLiteral("wdoc")};
}

QWidget* TextWidgetPlugin::createDocumentWidget(const QString& path, QWidget* parent,
                                                IDocumentWidgetHost* host, QString* errorText)
{
    return ScriptedActions::createDocumentWidget(path, parent, host, errorText, this);
}

bool TextWidgetPlugin::supportsBookmarks(const QString& path) const
{
    return ScriptedActions::supportsBookmarks(path);
}

} // namespace zelmora::Test
