#pragma once

#include <memory>
#include <string>

namespace Tolvenar {

class IKQProductMeta;

// The process-wide update service. It keeps the product metadata it is handed; this build has
// no update source, so a check for updates writes one line to the diagnostic log and contacts
// nothing. Made on first use and kept until the process ends; GUI thread only.
class IKQUpdatesService
{
public:
    static std::shared_ptr<IKQUpdatesService> Shared();

    // The service shares ownership of productMeta; enabled says whether it may check for
    // updates of that product.
    void SetProductMeta(std::shared_ptr<IKQProductMeta> productMeta, bool enabled);

    // Checks for updates of product, or of the product handed over by SetProductMeta when
    // product is empty.
    void CheckForUpdates(const std::shared_ptr<IKQProductMeta>& product);

    std::shared_ptr<IKQProductMeta> ProductMeta() const;
    bool IsEnabled() const;
    int CheckCount() const;

private:
    IKQUpdatesService() = default;

    std::shared_ptr<IKQProductMeta> m_productMeta;
    bool m_enabled = false;
    int m_checkCount = 0;
};

} // namespace Tolvenar
