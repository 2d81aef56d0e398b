#pragma once

#include <string>

namespace Tolvenar {

// A failure reported by a platform service. Immutable once made, so it may be shared between
// threads; its holders own it through shared pointers.
class IKQError
{
public:
    explicit IKQError(std::string message);

    const std::string& Message() const;

private:
    const std::string m_message;
};

} // namespace Tolvenar
