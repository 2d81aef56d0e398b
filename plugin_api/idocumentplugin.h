#pragma once

#include "plugin_api/pluginapiexport.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

class IDocumentImageExporter;
class IDocumentLoader;

// A document plug-in: converts documents of the extensions it announces to PDF, and may write a
// document's embedded images into a folder. Its library's root object provides this interface;
// the host keeps the library loaded until the process ends and never destroys the object.
//
// Called on the GUI thread only. Loaders and exporters that it makes are new objects without a
// parent; their user owns them and deletes them after their final signal.
class PLUGIN_API_EXPORT IDocumentPlugin
{
protected:
    // First in the table of virtual functions, where plug-ins expect it; the host never destroys
    // a plug-in object.
    virtual ~IDocumentPlugin();

public:
    // The extensions it converts, in any case, with or without a leading "."; the host trims
    // blanks, lower-cases them and puts a "." in front where there is none.
    virtual QStringList supportedExtensions() const = 0;
    // A new loader for the document at the absolute path, or null when the plug-in cannot take it.
    virtual IDocumentLoader* createLoader(const QString& path) = 0;
    virtual bool supportsImageExport(const QString& path) const = 0;
    // A new exporter that writes the document's embedded images into outputFolder, or null. The
    // host always passes -1 for limit, meaning no limit; other values are the plug-in's to
    // interpret.
    virtual IDocumentImageExporter* createImageExporter(const QString& path,
                                                        const QString& outputFolder, int limit)
        = 0;
};

#define IDocumentPlugin_iid "com.example.reader.IDocumentPlugin/1.1"
Q_DECLARE_INTERFACE(IDocumentPlugin, IDocumentPlugin_iid)
