#pragma once

#include <QString>

class IDocumentImageExporter;
class IDocumentLoader;
class IDocumentWidgetHost;
class QObject;
class QWidget;

namespace zelmora::Test {

// What every scripted test plug-in answers for a document, read from the document's script
// (documentscript.h) on each call, so that plug-ins providing the same interface agree. plugin is
// the calling plug-in's root object, recorded on what it makes. GUI thread.
class ScriptedActions
{
public:
    static IDocumentLoader* createLoader(const QString& path, QObject* plugin);
    static bool supportsImageExport(const QString& path);
    static IDocumentImageExporter* createImageExporter(const QString& path,
                                                       const QString& outputFolder, int limit,
                                                       QObject* plugin);
    // A QLabel with the script's text, made with parent, carrying the dynamic properties
    // "documentPath", "pluginObject" and "hostTemporaryDirectory" (the host's answer, empty
    // without a host).
    static QWidget* createDocumentWidget(const QString& path, QWidget* parent,
                                         IDocumentWidgetHost* host, QString* errorText,
                                         QObject* plugin);
    static bool supportsBookmarks(const QString& path);
};

} // namespace zelmora::Test
