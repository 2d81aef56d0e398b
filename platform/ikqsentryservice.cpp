/*
 * Records each requested crash-report address in a function-local static and answers every
 * non-empty one with an error.
 */
#include "platform/ikqsentryservice.h"

#include "platform/ikqerror.h"

namespace Tolvenar {

namespace {

std::optional<std::string>& requestedDsn()
{
    static std::optional<std::string> dsn;
    return dsn;
}

} // namespace

std::shared_ptr<const IKQError> IKQSentryService::StartSentryWith(const std::string& dsn)
{
    // Stored before the check, so RequestedDsn also reports an address that was refused.
    requestedDsn() = dsn;
    if (dsn.empty()) {
        return nullptr;
    }
    return std::make_shared<const IKQError>("crash reporting is not available in this build");
}

std::optional<std::string> IKQSentryService::RequestedDsn()
{
    return requestedDsn();
}

} // namespace Tolvenar
