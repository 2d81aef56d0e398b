/*
 * Test helpers for plug-in tests that build file fixtures and reach plug-in objects. They copy
 * built libraries to new paths, write JSON scripts as document files and load a library's root
 * object. They also read back which root object made a given object.
 */
#include "tests/main/pluginfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPluginLoader>
#include <QVariant>

namespace zelmora::Test {

// The build must define these macros to the built paths, or this file does not compile.
const QString testPluginFolder = QStringLiteral(BRISQUEL_TEST_PLUGIN_DIR);
const QString scriptedPlugin = QStringLiteral(BRISQUEL_SCRIPTED_PLUGIN);
const QString widgetPlugin = QStringLiteral(BRISQUEL_WIDGET_PLUGIN);
const QString bothKindsPlugin = QStringLiteral(BRISQUEL_BOTH_KINDS_PLUGIN);
const QString unrelatedPlugin = QStringLiteral(BRISQUEL_UNRELATED_PLUGIN);
const QString plainLibrary = QStringLiteral(BRISQUEL_PLAIN_LIBRARY);

QString PluginFixtures::librarySuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral("dll");
#else
    return QStringLiteral("so");
#endif
}

bool PluginFixtures::copyLibrary(const QString& library, const QString& target)
{
    // The copy runs only when the folder exists or was made. QFile::copy does not overwrite, so an
    // existing target gives false.
    return QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(library, target);
}

bool PluginFixtures::writeScript(const QString& path, const QJsonObject& script)
{
    QFile file(path);
    // toJson() writes indented JSON. write() returns -1 on error, so an empty write still counts
    // as success; the file closes when it leaves scope.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(script).toJson()) >= 0;
}

QObject* PluginFixtures::rootObject(const QString& libraryPath)
{
    // The temporary loader does not unload the library when it is destroyed, so the returned
    // object stays alive. A load failure gives null.
    return QPluginLoader(libraryPath).instance();
}

QObject* PluginFixtures::madeBy(const QObject* object)
{
    // A null object, or one without the property, gives nullptr. An unset property is an invalid
    // QVariant, which converts to a null pointer.
    return object ? object->property("pluginObject").value<QObject*>() : nullptr;
}

} // namespace zelmora::Test
