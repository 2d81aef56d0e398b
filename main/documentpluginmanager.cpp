/*
 * Finds plug-in libraries and maps extension keys to the plug-ins inside them. loadPlugins walks
 * the search folders. loadPlugin loads each candidate with its own QPluginLoader, asks its root
 * object for the document and widget interfaces, and enters the plug-in under each extension it
 * announces. The two hash tables are the only lookup state. Each query derives the file's key with
 * extensionKey and reads the table of its kind, so an extension announced in any case or without
 * its dot still matches. m_pluginLoaders keeps the loaders of the libraries that were kept and
 * also lets isLoaded skip a library met twice.
 */
#include "main/documentpluginmanager.h"

#include "plugin_api/idocumentplugin.h"
#include "plugin_api/idocumentwidgetplugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

#ifdef Q_OS_WIN
// Compared without its dot and ignoring case; on every platform other than Windows the suffix
// tried is "so".
const QString librarySuffix = QStringLiteral("dll");
#else
const QString librarySuffix = QStringLiteral("so");
#endif

// An announced extension in the form of an extension key: trimmed, lower case, with a leading
// ".". A blank entry becomes ".", under which no file is ever looked up.
QString normalizedExtension(const QString& announced)
{
    // For example, " PDF " becomes ".pdf" and "docx" becomes ".docx".
    QString key = announced.trimmed().toLower();
    if (!key.startsWith(QLatin1Char('.'))) {
        key.prepend(QLatin1Char('.'));
    }
    return key;
}

// Each extension overwrites any earlier entry under its key, which is how a later library wins. A
// plug-in that announces no extensions stays loaded but cannot be reached through the table.
template<typename Plugin>
void registerExtensions(QHash<QString, Plugin*>& table, Plugin* plugin)
{
    const QStringList extensions = plugin->supportedExtensions();
    for (const QString& extension : extensions) {
        table.insert(normalizedExtension(extension), plugin);
    }
}

} // namespace

DocumentPluginManager::DocumentPluginManager(QObject* parent)
    : QObject(parent)
{ }

DocumentPluginManager::~DocumentPluginManager() = default;

QStringList DocumentPluginManager::pluginSearchPaths()
{
    // For example, with the executable in /app/bin, "../PlugIns/document" resolves to
    // /app/PlugIns/document.
    const QDir applicationFolder(QCoreApplication::applicationDirPath());
    QStringList folders;
    for (const char* relative :
         {"PlugIns/document", "../PlugIns/document", "plugins", "document_plugins"}) {
        folders.append(
            QDir::cleanPath(applicationFolder.absoluteFilePath(QLatin1String(relative))));
    }
    return folders;
}

QString DocumentPluginManager::extensionKey(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) {
        return QString();
    }
    // For example, "report.Tar.GZ" gives ".gz" and "README" gives an empty key.
    return QLatin1Char('.') + suffix.toLower();
}

void DocumentPluginManager::loadPlugins()
{
    loadPluginsFrom(pluginSearchPaths());
}

void DocumentPluginManager::loadPluginsFrom(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QDir directory(folder);
        // A missing folder is skipped without a message.
        if (!directory.exists()) {
            continue;
        }
        const QFileInfoList files
            = directory.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& file : files) {
            if (file.suffix().compare(librarySuffix, Qt::CaseInsensitive) == 0) {
                loadPlugin(file.absoluteFilePath());
            }
        }
    }
}

void DocumentPluginManager::loadPlugin(const QString& path)
{
    // Only an existing file with content can be a library: Qt would look for a missing one under
    // other names beside it, and warn that it cannot map an empty one.
    const QFileInfo file(path);
    // The isLoaded check comes last, so the canonical path is worked out only for an existing,
    // non-empty file.
    if (!file.isFile() || file.size() == 0 || isLoaded(path)) {
        return;
    }
    auto loader = std::make_unique<QPluginLoader>(file.absoluteFilePath());
    // instance() loads the library and creates its root object; null covers both a file that is
    // not a plug-in and one that fails to load.
    QObject* const root = loader->instance();
    if (!root) {
        return;
    }
    auto* const documentPlugin = qobject_cast<IDocumentPlugin*>(root);
    auto* const widgetPlugin = qobject_cast<IDocumentWidgetPlugin*>(root);
    if (!documentPlugin && !widgetPlugin) {
        // A library that offers neither interface is unloaded again, and its loader is dropped on
        // return.
        loader->unload();
        return;
    }
    // One root object may provide both interfaces; it is then entered in both tables.
    if (documentPlugin) {
        registerExtensions(m_documentPlugins, documentPlugin);
    }
    if (widgetPlugin) {
        registerExtensions(m_widgetPlugins, widgetPlugin);
    }
    m_pluginLoaders.push_back(std::move(loader));
}

// A loader reports the canonical path of its library, so the path is compared in that form too:
// the same library reached through another spelling of its path is not loaded a second time.
bool DocumentPluginManager::isLoaded(const QString& path) const
{
    // The canonical path is empty for a file that does not exist; the check below keeps an empty
    // path from counting as a match.
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    for (const auto& loader : m_pluginLoaders) {
        const QString fileName = loader->fileName();
        if (fileName == path || (!canonicalPath.isEmpty() && fileName == canonicalPath)) {
            return true;
        }
    }
    return false;
}

bool DocumentPluginManager::canOpen(const QString& path) const
{
    const QString key = extensionKey(path);
    // Because both sides are normalized, "A.PDF" finds a plug-in that announced "pdf".
    return m_documentPlugins.contains(key) || m_widgetPlugins.contains(key);
}

bool DocumentPluginManager::hasWidgetPlugin(const QString& path) const
{
    return m_widgetPlugins.contains(extensionKey(path));
}

IDocumentLoader* DocumentPluginManager::createLoader(const QString& path) const
{
    IDocumentPlugin* const plugin = m_documentPlugins.value(extensionKey(path));
    return plugin ? plugin->createLoader(path) : nullptr;
}

bool DocumentPluginManager::supportsImageExport(const QString& path) const
{
    IDocumentPlugin* const plugin = m_documentPlugins.value(extensionKey(path));
    return plugin && plugin->supportsImageExport(path);
}

IDocumentImageExporter* DocumentPluginManager::createImageExporter(const QString& path,
                                                                   const QString& outputFolder,
                                                                   int limit) const
{
    IDocumentPlugin* const plugin = m_documentPlugins.value(extensionKey(path));
    return plugin ? plugin->createImageExporter(path, outputFolder, limit) : nullptr;
}

QWidget* DocumentPluginManager::createDocumentWidget(const QString& path, QWidget* parent,
                                                     IDocumentWidgetHost* host,
                                                     QString* errorText) const
{
    IDocumentWidgetPlugin* const plugin = m_widgetPlugins.value(extensionKey(path));
    return plugin ? plugin->createDocumentWidget(path, parent, host, errorText) : nullptr;
}

bool DocumentPluginManager::supportsBookmarks(const QString& path) const
{
    IDocumentWidgetPlugin* const plugin = m_widgetPlugins.value(extensionKey(path));
    return plugin && plugin->supportsBookmarks(path);
}

QStringList DocumentPluginManager::supportedExtensions() const
{
    QStringList keys = m_documentPlugins.keys() + m_widgetPlugins.keys();
    // QHash keys come in no fixed order; sorting gives the filter a stable order, and a key held
    // by both tables appears only once.
    keys.sort(Qt::CaseSensitive);
    keys.removeDuplicates();
    return keys;
}

QString DocumentPluginManager::fileDialogFilter() const
{
    QStringList patterns;
    const QStringList keys = supportedExtensions();
    for (const QString& key : keys) {
        // For example, ".pdf" becomes "*.pdf"; with no plug-ins the list in parentheses is empty.
        patterns.append(QLatin1Char('*') + key);
    }
    return tr("Supported Documents (%1)").arg(patterns.join(QLatin1Char(' ')))
        + QStringLiteral(";;") + tr("All Files (*)");
}
