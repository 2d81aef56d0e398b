#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class IDocumentImageExporter;
class IDocumentLoader;
class IDocumentPlugin;
class IDocumentWidgetHost;
class IDocumentWidgetPlugin;
class QPluginLoader;
class QWidget;

// Finds the document and widget plug-in libraries, indexes them by extension key and answers the
// main window's questions about a file by its key.
//
// Libraries are searched only in folders under the executable's folder, never under the current
// working folder, so that starting the program from a folder that someone else controls runs no
// code of theirs. When two libraries claim one key in the same table, the one loaded later wins:
// a later folder beats an earlier one, and within a folder the name that sorts later (ignoring
// case) beats the earlier.
//
// Owns one QPluginLoader per library it kept and deletes them without unloading: the libraries
// stay loaded until the process ends, so the plug-in pointers in the tables never dangle, and
// their root objects are never deleted. Loaders, exporters and widgets that plug-ins make belong
// to the caller. GUI thread only.
class DocumentPluginManager : public QObject
{
    Q_OBJECT

public:
    explicit DocumentPluginManager(QObject* parent = nullptr);
    ~DocumentPluginManager() override;

    // The executable's folder + "/PlugIns/document", + "/../PlugIns/document", + "/plugins" and
    // + "/document_plugins", in this order, absolute and cleaned.
    static QStringList pluginSearchPaths();
    // "." followed by the lower-case suffix of the file name (what follows its last "."), or
    // empty when the name has no suffix.
    static QString extensionKey(const QString& path);

    // Loads every plug-in of pluginSearchPaths(); called once, before the main window is shown.
    void loadPlugins();
    // Loads the libraries directly in each existing folder, folder by folder, each folder's files
    // sorted by name ignoring case; only files with the platform's library suffix (any case) are
    // tried, hidden files and folders never.
    void loadPluginsFrom(const QStringList& folders);
    // Loads the library file at path unless it is loaded already. A path that names no file, a
    // file that is no Qt plug-in and a plug-in whose root object provides neither interface are
    // passed over without a message.
    void loadPlugin(const QString& path);

    bool canOpen(const QString& path) const;
    bool hasWidgetPlugin(const QString& path) const;
    // The lookups below pass the path on unchanged; they answer null or false when no plug-in of
    // their kind claims the path's key.
    IDocumentLoader* createLoader(const QString& path) const;
    bool supportsImageExport(const QString& path) const;
    IDocumentImageExporter* createImageExporter(const QString& path, const QString& outputFolder,
                                                int limit) const;
    // Leaves errorText untouched when no widget plug-in claims the key.
    QWidget* createDocumentWidget(const QString& path, QWidget* parent, IDocumentWidgetHost* host,
                                  QString* errorText) const;
    bool supportsBookmarks(const QString& path) const;

    // Every key of both tables once, sorted case-sensitively.
    QStringList supportedExtensions() const;
    // "Supported Documents (*.a *.b)" and "All Files (*)", joined by ";;".
    QString fileDialogFilter() const;

private:
    bool isLoaded(const QString& path) const;

    QHash<QString, IDocumentPlugin*> m_documentPlugins;
    QHash<QString, IDocumentWidgetPlugin*> m_widgetPlugins;
    std::vector<std::unique_ptr<QPluginLoader>> m_pluginLoaders;
};
