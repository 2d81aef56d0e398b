#pragma once

#include <memory>

namespace Tolvenar {

// The process-wide localisation manager of the platform services. It keeps the localisation
// index it is given (0 English, the start value); this build has no localised platform texts
// to switch. Made on first use and kept until the process ends; GUI thread only.
class IKQLocalizationMgr
{
public:
    static std::shared_ptr<IKQLocalizationMgr> SharedLocalizationMgr();

    void SetLocalizationIndex(int index);
    int LocalizationIndex() const;

private:
    IKQLocalizationMgr() = default;

    int m_localizationIndex = 0;
};

} // namespace Tolvenar
