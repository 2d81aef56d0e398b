#pragma once

#include <QVariantHash>

namespace zelmora::Test {

// Writes values into the viewer settings store (organisation and application "zelmora") and
// puts back what the keys held before, or removes them, when it ends. Only for settings that the
// viewer reads on each use: kept ones are read once per process. GUI thread.
class ScopedSettings
{
public:
    explicit ScopedSettings(const QVariantHash& values);
    ~ScopedSettings();

    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    // The earlier value of each key written; invalid for a key that was absent.
    QVariantHash m_previous;
};

} // namespace zelmora::Test
