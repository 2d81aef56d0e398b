/*
 * Writes the given keys into the viewer's user-scope store and remembers what each held, then on
 * destruction restores those values or removes keys that were absent.
 */
#include "tests/support/scopedsettings.h"

#include <QSettings>

namespace zelmora::Test {

namespace {

QSettings viewerStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                     QStringLiteral("zelmora"));
}

} // namespace

ScopedSettings::ScopedSettings(const QVariantHash& values)
{
    QSettings store = viewerStore();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Read before the write: an absent key yields an invalid QVariant, which the destructor
        // takes as a key to remove.
        m_previous.insert(it.key(), store.value(it.key()));
        store.setValue(it.key(), it.value());
    }
    store.sync();
}

ScopedSettings::~ScopedSettings()
{
    QSettings store = viewerStore();
    for (auto it = m_previous.cbegin(); it != m_previous.cend(); ++it) {
        if (it.value().isValid()) {
            store.setValue(it.key(), it.value());
        } else {
            store.remove(it.key());
        }
    }
    store.sync();
}

} // namespace zelmora::Test
