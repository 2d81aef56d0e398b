/*
 * The member definitions live here and are explicitly instantiated at the end for int and
 * HistoryEntry only. Any other entry type fails to link.
 */
#include "viewer/jumphistory.h"

namespace zelmora {

template<typename Entry>
void JumpHistory<Entry>::record(const Entry& from)
{
    m_past.append(from);
    // With KeepsFuture, a new tracked jump leaves the forward places in place.
    if (m_newJump == NewJump::ForgetsFuture) {
        m_future.clear();
    }
}

template<typename Entry>
std::optional<Entry> JumpHistory<Entry>::jumpBackward(const Entry& current)
{
    if (m_past.isEmpty()) {
        return std::nullopt;
    }
    // The place is prepended, keeping m_future nearest first.
    m_future.prepend(current);
    return m_past.takeLast();
}

template<typename Entry>
std::optional<Entry> JumpHistory<Entry>::jumpForward(const Entry& current)
{
    if (m_future.isEmpty()) {
        return std::nullopt;
    }
    m_past.append(current);
    return m_future.takeFirst();
}

template<typename Entry>
void JumpHistory<Entry>::clear()
{
    m_past.clear();
    m_future.clear();
}

template class JumpHistory<int>;
template class JumpHistory<HistoryEntry>;

} // namespace zelmora
