#pragma once

#include "plugin_api/idocumentplugin.h"

#include <QObject>

namespace zelmora::Test {

// Test document plug-in: converts "*.sdoc", "*.sdoc2" and "*.sdz" documents as their scripts say
// (documentscript.h): loaders and image exporters that deliver a PDF file or PDF bytes, fail
// with or without a message, emit inside start() or from a thread of their own, or wait until
// they are cancelled.
//
// Announces its extensions in odd forms on purpose: "sdoc" without the dot, ".SDOC2" in capitals,
// " .Sdz " with blanks around it and one blank entry, which the host registers as ".".
class ScriptedDocumentPlugin : public QObject, public IDocumentPlugin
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

} // namespace zelmora::Test
