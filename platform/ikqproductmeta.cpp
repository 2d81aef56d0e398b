/*
 * Stores a product's id, fixed at construction, and its version and company name, which the
 * setters overwrite and the getters return by reference.
 */
#include "platform/ikqproductmeta.h"

#include <utility>

namespace Tolvenar {

std::shared_ptr<IKQProductMeta> IKQProductMeta::MallocProductMeta(const std::string& productId)
{
    // The constructor is private, which make_shared cannot reach, so the object is made with new
    // and adopted by the shared pointer.
    return std::shared_ptr<IKQProductMeta>(new IKQProductMeta(productId));
}

IKQProductMeta::IKQProductMeta(std::string productId)
    : m_productId(std::move(productId))
{ }

void IKQProductMeta::SetVersion(const std::string& version)
{
    m_version = version;
}

void IKQProductMeta::SetCompanyName(const std::string& companyName)
{
    m_companyName = companyName;
}

const std::string& IKQProductMeta::ProductId() const
{
    return m_productId;
}

const std::string& IKQProductMeta::Version() const
{
    return m_version;
}

const std::string& IKQProductMeta::CompanyName() const
{
    return m_companyName;
}

} // namespace Tolvenar
