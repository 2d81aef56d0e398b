#pragma once

#include "plugin_api/idocumentwidgetplugin.h"

#include <QObject>

namespace zelmora::Test {

// Test widget plug-in for "*.wdoc" documents: shows the document in a QLabel, or makes no widget
// with or without an error text, and answers supportsBookmarks, all as the document's "widget"
// script says (documentscript.h).
class TextWidgetPlugin : public QObject, public IDocumentWidgetPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDocumentWidgetPlugin_iid)
    Q_INTERFACES(IDocumentWidgetPlugin)

public:
    QStringList supportedExtensions() const override;
    QWidget* createDocumentWidget(const QString& path, QWidget* parent, IDocumentWidgetHost* host,
                                  QString* errorText) override;
    bool supportsBookmarks(const QString& path) const override;
};

} // namespace zelmora::Test
