#pragma once

#include "plugin_api/idocumentplugin.h"

#include <QObject>

// The DjVu document plug-in: converts ".djvu" and ".djv" documents to PDF, keeping each page's
// image and hidden text, and exports their page images. Used on the GUI thread.
class DjvuDocumentPlugin : public QObject, public IDocumentPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDocumentPlugin_iid)
    Q_INTERFACES(IDocumentPlugin)

public:
    // Removes the work folders that an earlier run left behind (DjvuLoader).
    DjvuDocumentPlugin();

    QStringList supportedExtensions() const override;
    IDocumentLoader* createLoader(const QString& path) override;
    bool supportsImageExport(const QString& path) const override;
    IDocumentImageExporter* createImageExporter(const QString& path, const QString& outputFolder,
                                                int limit) override;
};
