#include "main/updatecheck.h"

#include "platform/ikqupdatesservice.h"

void checkForUpdates()
{
    // An empty product stands for the one that start-up handed to the service.
    Tolvenar::IKQUpdatesService::Shared()->CheckForUpdates({});
}
