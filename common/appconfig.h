#pragma once

#include <QObject>
#include <QString>

class QSettings;

// The application's own settings (interface language, last folders for opening and saving) in
// the native per-user store under the organisation and application names of the product, with
// fallbacks off. Every setter syncs the store before it returns, so a value survives a process
// that ends without destroying this object. GUI thread only.
class AppConfig : public QObject
{
public:
    // Made on first use without a parent and never deleted.
    static AppConfig* instance();

    int language() const;
    QString lastOpenPath() const;
    QString lastSavePath() const;

    void setLanguage(int language);
    void setLastOpenPath(const QString& path);
    void setLastSavePath(const QString& path);

private:
    AppConfig();

    void write(const QString& key, const QVariant& value);

    QSettings* m_settings = nullptr;
};
