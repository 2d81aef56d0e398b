/*
 * Keeps one shared manager, made on first use, whose index is stored and returned unchecked.
 */
#include "platform/ikqlocalizationmgr.h"

namespace Tolvenar {

std::shared_ptr<IKQLocalizationMgr> IKQLocalizationMgr::SharedLocalizationMgr()
{
    // Made once, on the first call; every later call returns the same pointer.
    static const std::shared_ptr<IKQLocalizationMgr> manager(new IKQLocalizationMgr);
    return manager;
}

void IKQLocalizationMgr::SetLocalizationIndex(int index)
{
    m_localizationIndex = index;
}

int IKQLocalizationMgr::LocalizationIndex() const
{
    return m_localizationIndex;
}

} // namespace Tolvenar
