/*
 * Keeps one QSettings object, opened by the constructor only after it has set the organisation and
 * application names that the object is opened under. Each getter falls back to its own default
 * when the key is absent, and every setter goes through write.
 */
#include "common/appconfig.h"

#include "common/productconstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

const QString languageKey = QStringLiteral("language");
const QString lastOpenPathKey = QStringLiteral("LastOpenPath");
const QString lastSavePathKey = QStringLiteral("LastSavePath");

} // namespace

AppConfig* AppConfig::instance()
{
    static AppConfig* const config = new AppConfig;
    return config;
}

// Setting the names here also decides where Qt keeps the application's other per-user data,
// such as its cache location.
AppConfig::AppConfig()
{
    QCoreApplication::setOrganizationName(ORGANIZATION_NAME);
    QCoreApplication::setApplicationName(APPLICATION_NAME);

    m_settings = new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                               QCoreApplication::organizationName(),
                               QCoreApplication::applicationName(), this);
    // Reads then see only this application's own keys, not values stored for the whole
    // organisation or for the system.
    m_settings->setFallbacksEnabled(false);
}

int AppConfig::language() const
{
    // 1 when nothing has been stored yet.
    return m_settings->value(languageKey, 1).toInt();
}

QString AppConfig::lastOpenPath() const
{
    // The user's home folder until a folder has been saved.
    return m_settings->value(lastOpenPathKey, QDir::homePath()).toString();
}

QString AppConfig::lastSavePath() const
{
    return m_settings->value(lastSavePathKey, QDir::homePath()).toString();
}

void AppConfig::setLanguage(int language)
{
    write(languageKey, language);
}

void AppConfig::setLastOpenPath(const QString& path)
{
    write(lastOpenPathKey, path);
}

void AppConfig::setLastSavePath(const QString& path)
{
    write(lastSavePathKey, path);
}

void AppConfig::write(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}
