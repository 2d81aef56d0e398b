#include "main/multilanguage.h"

#include "platform/ikqlocalizationmgr.h"

#include <array>

#include <QCoreApplication>

namespace {

struct Language
{
    int code;
    const char* fileSuffix;
    // The localisation manager's own numbering of the same language.
    int localizationIndex;
};

constexpr Language english {1, "en", 0};
constexpr std::array<Language, 6> otherLanguages {{
    {2, "fr", 2},
    {3, "pt", 6},
    {4, "it", 4},
    {5, "de", 3},
    {6, "es", 5},
    {7, "ja", 1},
}};

const Language& languageOf(int code)
{
    for (const Language& language : otherLanguages) {
        if (language.code == code) {
            return language;
        }
    }
    return english;
}

QString translationFile(const char* prefix, const Language& language)
{
    return QStringLiteral(":/translations/language/%1_%2.qm")
        .arg(QLatin1String(prefix), QLatin1String(language.fileSuffix));
}

} // namespace

MultiLanguage* MultiLanguage::instance()
{
    static MultiLanguage* const object = new MultiLanguage;
    return object;
}

// The application's translator goes in first, so that Qt's, installed after it, is asked first
// for a text that both translate.
MultiLanguage::MultiLanguage()
{
    QCoreApplication::installTranslator(&m_appTranslator);
    QCoreApplication::installTranslator(&m_qtTranslator);
}

MultiLanguage::~MultiLanguage() = default;

void MultiLanguage::setLanguage(int code)
{
    const Language& language = languageOf(code);
    // Loading clears a translator first, so a missing file leaves it empty and the source texts
    // show; that is all a missing file should do.
    static_cast<void>(m_appTranslator.load(translationFile("Translation", language)));
    static_cast<void>(m_qtTranslator.load(translationFile("qt", language)));
    emit languageChanged();
    Tolvenar::IKQLocalizationMgr::SharedLocalizationMgr()->SetLocalizationIndex(
        language.localizationIndex);
}

QString MultiLanguage::localizedUrl(const QString& url) const
{
    return url;
}
