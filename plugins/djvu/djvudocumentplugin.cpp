/*
 * Hands out a DjVu loader or image exporter for each path and, once at construction, clears
 * conversion work folders that earlier runs abandoned.
 */
#include "plugins/djvu/djvudocumentplugin.h"

#include "plugins/djvu/djvuimageexporter.h"
#include "plugins/djvu/djvuloader.h"

DjvuDocumentPlugin::DjvuDocumentPlugin()
{
    DjvuLoader::removeAbandonedWorkFolders();
}

QStringList DjvuDocumentPlugin::supportedExtensions() const
{
    return {QStringLiteral(".djvu"), QStringLiteral(".djv")};
}

IDocumentLoader* DjvuDocumentPlugin::createLoader(const QString& path)
{
    return new DjvuLoader(path);
}

bool DjvuDocumentPlugin::supportsImageExport(const QString&) const
{
    // Every path is accepted for export, whatever its extension.
    return true;
}

IDocumentImageExporter*
DjvuDocumentPlugin::createImageExporter(const QString& path, const QString& outputFolder, int limit)
{
    return new DjvuImageExporter(path, outputFolder, limit);
}
