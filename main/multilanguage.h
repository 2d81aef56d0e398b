#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>

// The process-wide interface language. It owns the application's two translators (the
// application's own texts and Qt's texts), installed on the application for the whole run, and
// tells the platform's localisation manager which language the interface shows. Language codes
// are those of the application setting "language": 1 English, 2 French, 3 Portuguese,
// 4 Italian, 5 German, 6 Spanish, 7 Japanese; any other code means English.
//
// Made on first use without a parent and never deleted; needs the application object. GUI
// thread only.
class MultiLanguage : public QObject
{
    Q_OBJECT

public:
    static MultiLanguage* instance();

    ~MultiLanguage() override;

    // Loads both translators from the resource bundle's files for the code, emits
    // languageChanged and then passes the language on to the localisation manager. A missing
    // file leaves its translator empty, so the source texts show.
    void setLanguage(int code);

    // The web address to open for the current language; every language uses the same pages.
    QString localizedUrl(const QString& url) const;

signals:
    // Windows and menus set their texts again on it.
    void languageChanged();

private:
    MultiLanguage();

    QTranslator m_appTranslator;
    QTranslator m_qtTranslator;
};
