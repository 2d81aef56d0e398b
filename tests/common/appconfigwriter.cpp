#include "common/appconfig.h"

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

// Calls one AppConfig setter ("language", "LastOpenPath" or "LastSavePath" with a value), says
// "written" and then waits to be killed. It runs no event loop, so nothing but the setter itself
// can have put the value on disk.
int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        return 2;
    }

    const QString& key = arguments.at(1);
    const QString& value = arguments.at(2);
    AppConfig* const config = AppConfig::instance();
    if (key == QLatin1String("language")) {
        config->setLanguage(value.toInt());
    } else if (key == QLatin1String("LastOpenPath")) {
        config->setLastOpenPath(value);
    } else if (key == QLatin1String("LastSavePath")) {
        config->setLastSavePath(value);
    } else {
        return 2;
    }

    std::puts("written");
    std::fflush(stdout);
    std::getchar();
    return 0;
}
