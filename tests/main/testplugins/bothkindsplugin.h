#pragma once

#include "plugin_api/idocumentplugin.h"
#include "plugin_api/idocumentwidgetplugin.h"

#include <QObject>

namespace zelmora::Test {

// Test plug-in that provides both interfaces for the one key ".both", so that it stands in both
// tables of the host. Both sides do what the document's script says (documentscript.h), like the
// scripted document plug-in and the text widget plug-in.
class BothKindsPlugin : public QObject, public IDocumentPlugin, public IDocumentWidgetPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDocumentPlugin_iid)
    Q_INTERFACES(IDocumentPlugin IDocumentWidgetPlugin)

public:
    // The same single extension for both interfaces.
    QStringList supportedExtensions() const override;
    IDocumentLoader* createLoader(const QString& path) override;
    bool supportsImageExport(const QString& path) const override;
    IDocumentImageExporter* createImageExporter(const QString& path, const QString& outputFolder,
                                                int limit) override;
    QWidget* createDocumentWidget(const QString& path, QWidget* parent, IDocumentWidgetHost* host,
                                  QString* errorText) override;
    bool supportsBookmarks(const QString& path) const override;
};

} // namespace zelmora::Test
