#include "productconstants.h"
#include "startupservices.h"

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

    if (startupServices == nullptr) {
        startupServices = new StartupServices;
    }

    QCoreApplication::setOrganizationName(ORGANIZATION_NAME);
    QCoreApplication::setApplicationName(APPLICATION_NAME);

    return 0;
}
