#pragma once

// Asks the platform's update service to check for updates of the product registered at
// start-up; whether and how the user hears of an update is the service's business. The help
// menu's "Check for Updates" entry calls it. GUI thread only.
void checkForUpdates();
