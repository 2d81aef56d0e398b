#include "common/productconstants.h"
#include "common/workpool.h"
#include "main/customwindowframe.h"
#include "main/mainwindow.h"
#include "main/singleinstance.h"
#include "main/startupservices.h"

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QFont>

namespace {

// Made once and kept until the process ends: the message handler it installed must outlive
// every object that may still log while the process shuts down.
StartupServices* startupServices = nullptr;

constexpr std::chrono::seconds programEndWait {3};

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

    int exitCode = 0;
    {
        // Destroyed before the application object; the frame that holds it outlives it.
        MainWindow mainWindow;
        startSingleInstanceServer(&application, &mainWindow);

        QCoreApplication::setOrganizationName(ORGANIZATION_NAME);
        QCoreApplication::setApplicationName(APPLICATION_NAME);

        showMainWindowFrame(&mainWindow);
        exitCode = QApplication::exec();
    }

    // A job that Poppler cannot stop may still run on a page of a closed document.
    settleWorkPool(exitCode, programEndWait);
    return exitCode;
}
