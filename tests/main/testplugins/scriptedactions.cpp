/*
 * Each function reads the document's script again, so a test can rewrite a document between calls
 * and get new answers. The loader and exporter factories move their section of the script into the
 * object they create. The widget factory builds a QLabel directly.
 */
#include "tests/main/testplugins/scriptedactions.h"

#include "plugin_api/idocumentwidgethost.h"
#include "tests/main/testplugins/documentscript.h"
#include "tests/main/testplugins/scriptedimageexporter.h"
#include "tests/main/testplugins/scriptedloader.h"

#include <QLabel>
#include <QVariant>

namespace zelmora::Test {

IDocumentLoader* ScriptedActions::createLoader(const QString& path, QObject* plugin)
{
    DocumentScript script = DocumentScript::read(path);
    if (!script.loader.create) {
        return nullptr;
    }
    // The loader is made without a parent, so the caller owns it.
    return new ScriptedLoader(path, std::move(script.loader), plugin);
}

bool ScriptedActions::supportsImageExport(const QString& path)
{
    return DocumentScript::read(path).imageExport.supported;
}

IDocumentImageExporter* ScriptedActions::createImageExporter(const QString& path,
                                                             const QString& outputFolder, int limit,
                                                             QObject* plugin)
{
    DocumentScript script = DocumentScript::read(path);
    // An unsupported export answers null even when "create" is true.
    if (!script.imageExport.supported || !script.imageExport.create) {
        return nullptr;
    }
    return new ScriptedImageExporter(path, outputFolder, limit, std::move(script.imageExport),
                                     plugin);
}

QWidget* ScriptedActions::createDocumentWidget(const QString& path, QWidget* parent,
                                               IDocumentWidgetHost* host, QString* errorText,
                                               QObject* plugin)
{
    const DocumentScript::Widget script = DocumentScript::read(path).widget;
    if (!script.create) {
        // errorText may be null. An empty scripted error leaves the caller's text untouched.
        if (errorText && !script.error.isEmpty()) {
            *errorText = script.error;
        }
        return nullptr;
    }
    // With a non-null parent, the label belongs to that parent.
    auto* const label = new QLabel(script.text, parent);
    label->setProperty("documentPath", path);
    label->setProperty("pluginObject", QVariant::fromValue(plugin));
    // temporaryDirectory() is asked only when a host is given.
    label->setProperty("hostTemporaryDirectory", host ? host->temporaryDirectory() : QString());
    return label;
}

bool ScriptedActions::supportsBookmarks(const QString& path)
{
    return DocumentScript::read(path).widget.bookmarks;
}

} // namespace zelmora::Test
