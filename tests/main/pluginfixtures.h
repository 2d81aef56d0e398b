#pragma once

#include <QJsonObject>
#include <QString>

class QObject;

namespace zelmora::Test {

// The test plug-ins as built (brisquel_use_test_plugins in testplugins/CMakeLists.txt): the
// folder that holds all of them and nothing else, and the path of each library. Read them only
// once main() has begun.
extern const QString testPluginFolder;
extern const QString scriptedPlugin;
extern const QString widgetPlugin;
extern const QString bothKindsPlugin;
extern const QString unrelatedPlugin;
extern const QString plainLibrary;

// Files for the tests of document plug-ins: copies of the test plug-in libraries and the JSON
// scripts that the scripted test plug-ins follow (testplugins/documentscript.h).
class PluginFixtures
{
public:
    // "dll" on Windows, "so" elsewhere: the suffix of the libraries the program tries.
    static QString librarySuffix();
    // Copies the library to target, making its folder; every copy is a library of its own with
    // its own root object.
    static bool copyLibrary(const QString& library, const QString& target);
    // Writes the script as the document at path, making its folder.
    static bool writeScript(const QString& path, const QJsonObject& script);
    // The root object of the library at path, loading it when needed; a library that a
    // QPluginLoader holds gives the same object to every loader.
    static QObject* rootObject(const QString& libraryPath);
    // The root object of the plug-in that made object (its "pluginObject" property).
    static QObject* madeBy(const QObject* object);
};

} // namespace zelmora::Test
