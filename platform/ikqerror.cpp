/*
 * Holds the message given at construction and returns it by reference, unchanged.
 */
#include "platform/ikqerror.h"

#include <utility>

namespace Tolvenar {

IKQError::IKQError(std::string message)
    : m_message(std::move(message))
{ }

const std::string& IKQError::Message() const
{
    return m_message;
}

} // namespace Tolvenar
