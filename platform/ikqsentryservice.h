#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Tolvenar {

class IKQError;

// Crash reporting. This build carries no crash-report client: an empty address means crash
// reporting is off and starts nothing, and any other address is refused with an error. The
// address asked for is kept either way. Static operations only; GUI thread only.
class IKQSentryService
{
public:
    IKQSentryService() = delete;

    // Returns null when nothing went wrong, else the error; the caller shares its ownership.
    static std::shared_ptr<const IKQError> StartSentryWith(const std::string& dsn);

    // The address of the latest start, or nothing before the first.
    static std::optional<std::string> RequestedDsn();
};

} // namespace Tolvenar
