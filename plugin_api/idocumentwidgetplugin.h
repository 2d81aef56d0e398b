#pragma once

#include "plugin_api/pluginapiexport.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

class IDocumentWidgetHost;
class QWidget;

// A widget plug-in: shows documents of the extensions it announces in a widget of its own, which
// becomes a tab of the main window. Its library's root object provides this interface; the host
// keeps the library loaded until the process ends and never destroys the object.
//
// Called on the GUI thread only.
class PLUGIN_API_EXPORT IDocumentWidgetPlugin
{
protected:
    // First in the table of virtual functions, where plug-ins expect it; the host never destroys
    // a plug-in object.
    virtual ~IDocumentWidgetPlugin();

public:
    // Same rules as IDocumentPlugin::supportedExtensions.
    virtual QStringList supportedExtensions() const = 0;
    // A new widget showing the document at the absolute path, made with parent (the main
    // window's tab widget), or null. On failure the plug-in may write a message into errorText,
    // which the host passes in empty. host stays valid while the widget lives.
    virtual QWidget* createDocumentWidget(const QString& path, QWidget* parent,
                                          IDocumentWidgetHost* host, QString* errorText)
        = 0;
    // Never called by the host. It keeps its place in the table of virtual functions, so that
    // supportsBookmarks stays where plug-ins built to the published layout put it.
    virtual void reservedOperation();
    // Whether the bookmark commands apply to the tab of this document.
    virtual bool supportsBookmarks(const QString& path) const = 0;
};

#define IDocumentWidgetPlugin_iid "com.example.reader.IDocumentWidgetPlugin/1.0"
Q_DECLARE_INTERFACE(IDocumentWidgetPlugin, IDocumentWidgetPlugin_iid)
