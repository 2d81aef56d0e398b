/*
 * One shared service holds the product handed over by SetProductMeta and an enabled flag;
 * CheckForUpdates counts each call and writes one Info line, whose text depends on whether a
 * product is known and checks are on.
 */
#include "platform/ikqupdatesservice.h"

#include "platform/ikqlogconfig.h"
#include "platform/ikqproductmeta.h"

#include <utility>

namespace Tolvenar {

std::shared_ptr<IKQUpdatesService> IKQUpdatesService::Shared()
{
    static const std::shared_ptr<IKQUpdatesService> service(new IKQUpdatesService);
    return service;
}

void IKQUpdatesService::SetProductMeta(std::shared_ptr<IKQProductMeta> productMeta, bool enabled)
{
    m_productMeta = std::move(productMeta);
    m_enabled = enabled;
}

void IKQUpdatesService::CheckForUpdates(const std::shared_ptr<IKQProductMeta>& product)
{
    // Counted before anything is looked at, so calls with no product or while checks are off also
    // count.
    ++m_checkCount;
    // A non-null argument replaces the registered product for this call only; the enabled flag
    // still decides for it.
    const std::shared_ptr<IKQProductMeta> checked = product ? product : m_productMeta;
    // With neither product known, the log says so and nothing else happens.
    if (!checked) {
        IKQLogConfig::Info("Update check: no product has been registered");
    } else if (!m_enabled) {
        IKQLogConfig::Info("Update check: off for product " + checked->ProductId());
    } else {
        IKQLogConfig::Info("Update check for product " + checked->ProductId() + " version "
                           + checked->Version() + " of " + checked->CompanyName()
                           + ": no update source in this build");
    }
}

std::shared_ptr<IKQProductMeta> IKQUpdatesService::ProductMeta() const
{
    return m_productMeta;
}

bool IKQUpdatesService::IsEnabled() const
{
    return m_enabled;
}

int IKQUpdatesService::CheckCount() const
{
    return m_checkCount;
}

} // namespace Tolvenar
