#include "common/productconstants.h"
#include "main/customwindowframe.h"
#include "main/mainwindow.h"
#include "main/singleinstance.h"
#include "main/startupservices.h"

#include <cstdio>

#include <QApplication>
#include <QFont>

namespace {

// Made once and kept until the process ends: the message handler it installed must outlive
// every object that may still log while the process shuts down.
StartupServices* startupServices = nullptr;

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    // A start that hands its files to the running instance leaves no trace: no folder, no log.
    switch (forwardToRunningInstance(&application)) {
    case InstanceForwarding::Forwarded:
        return 0;
    case InstanceForwarding::NotDelivered:
        std::fputs("Brisquel Reader is running but did not take the files in time.\n", stderr);
        return 1;
    case InstanceForwarding::NoRunningInstance:
        break;
    }

    if (startupServices == nullptr) {
        startupServices = new StartupServices;
    }

    // Destroyed before the application object; the frame that holds it outlives it.
    MainWindow mainWindow;
    startSingleInstanceServer(&application, &mainWindow);

    QCoreApplication::setOrganizationName(ORGANIZATION_NAME);
    QCoreApplication::setApplicationName(APPLICATION_NAME);

    showMainWindowFrame(&mainWindow);
    return QApplication::exec();
}
