/*
 * Answers the host's plug-in queries: the ".pdf" extension, a new PdfLoader per path, and no image
 * export, so createImageExporter returns null.
 */
#include "plugins/pdf/pdfdocumentplugin.h"

#include "plugins/pdf/pdfloader.h"

QStringList PdfDocumentPlugin::supportedExtensions() const
{
    return {QStringLiteral(".pdf")};
}

IDocumentLoader* PdfDocumentPlugin::createLoader(const QString& path)
{
    return new PdfLoader(path);
}

bool PdfDocumentPlugin::supportsImageExport(const QString&) const
{
    return false;
}

IDocumentImageExporter* PdfDocumentPlugin::createImageExporter(const QString&, const QString&, int)
{
    return nullptr;
}
