#pragma once

#include "plugin_api/idocumentplugin.h"

#include <QObject>

// The document plug-in for PDF files. The viewer reads PDF itself, so the plug-in only makes the
// program accept ".pdf" files: its loaders check that the file is a PDF and hand its own path
// back. It writes no images.
//
// The root object of its library; the host keeps it until the process ends. Loaders that it
// makes have no parent and belong to the caller. GUI thread only.
class PdfDocumentPlugin : public QObject, public IDocumentPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDocumentPlugin_iid)
    Q_INTERFACES(IDocumentPlugin)

public:
    QStringList supportedExtensions() const override;
    IDocumentLoader* createLoader(const QString& path) override;
    bool supportsImageExport(const QString& path) const override;
    IDocumentImageExporter* createImageExporter(const QString& path, const QString& outputFolder,
                                                int limit) override;
};
