#pragma once

#include <memory>
#include <string>

namespace Tolvenar {

// What the update service is told about the product: its id, version and maker. Made only by
// MallocProductMeta and owned by the shared pointers of its holders. Not synchronised: filled
// in on one thread before it is handed over.
class IKQProductMeta
{
public:
    static std::shared_ptr<IKQProductMeta> MallocProductMeta(const std::string& productId);

    void SetVersion(const std::string& version);
    void SetCompanyName(const std::string& companyName);

    const std::string& ProductId() const;
    const std::string& Version() const;
    const std::string& CompanyName() const;

private:
    explicit IKQProductMeta(std::string productId);

    const std::string m_productId;
    std::string m_version;
    std::string m_companyName;
};

} // namespace Tolvenar
