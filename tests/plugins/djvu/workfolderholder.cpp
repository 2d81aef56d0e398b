// A stand-in for the viewer that tst_djvuworkfolders kills with SIGKILL, so that what a killed
// viewer leaves behind can be looked at. It says on its standard output what it has done, one
// line, and then runs until it is killed:
//
//     workfolderholder hold PARENT PREFIX
//         makes a work folder in PARENT and prints its path;
//     workfolderholder convert PLUGIN DOCUMENT
//         loads the DjVu plug-in, starts converting DOCUMENT and prints "converting" once the
//         converter has begun;
//     workfolderholder load PLUGIN
//         loads the DjVu plug-in and prints "loaded".

#include "plugin_api/idocumentloader.h"
#include "plugin_api/idocumentplugin.h"
#include "plugins/djvu/protocol/workfolder.h"

#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QPluginLoader>
#include <QStringList>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

IDocumentPlugin* loadPlugin(QPluginLoader& loader)
{
    return qobject_cast<IDocumentPlugin*>(loader.instance());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 && arguments.size() != 3)
        return 2;
    const QString mode = arguments.at(1);
    std::unique_ptr<WorkFolder> folder;
    QPluginLoader pluginLoader(arguments.at(2));
    std::unique_ptr<IDocumentLoader> documentLoader;
    if (mode == QLatin1String("hold") && arguments.size() == 4) {
        folder = std::make_unique<WorkFolder>(arguments.at(2), arguments.at(3));
        if (!folder->isValid())
            return 1;
        say(folder->path());
    } else if (mode == QLatin1String("convert") && arguments.size() == 4) {
        IDocumentPlugin* const plugin = loadPlugin(pluginLoader);
        if (plugin == nullptr)
            return 1;
        documentLoader.reset(plugin->createLoader(arguments.at(3)));
        bool said = false;
        QObject::connect(documentLoader.get(), &IDocumentLoader::progress, &application, [&said] {
            if (!said)
                say(QStringLiteral("converting"));
            said = true;
        });
        QObject::connect(documentLoader.get(), &IDocumentLoader::failed, &application,
                         [](const QString& message) { say(QStringLiteral("failed ") + message); });
        documentLoader->start();
    } else if (mode == QLatin1String("load") && arguments.size() == 3) {
        if (loadPlugin(pluginLoader) == nullptr)
            return 1;
        say(QStringLiteral("loaded"));
    } else {
        return 2;
    }
    return QCoreApplication::exec();
}
