#include "common/productconstants.h"
#include "main/multilanguage.h"
#include "platform/ikqlocalizationmgr.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

// The language switch against translation files of its own (tests/data/translations), which
// this executable carries at the resource paths that the program's table names. Each file says
// its own name when asked for its probe text; Japanese has no files here.

namespace {

QString probe(const char* sourceText)
{
    return QCoreApplication::translate("LanguageProbe", sourceText);
}

const std::shared_ptr<Tolvenar::IKQLocalizationMgr> localization
    = Tolvenar::IKQLocalizationMgr::SharedLocalizationMgr();

} // namespace

class TestMultiLanguage : public QObject
{
    Q_OBJECT

private slots:
    void setLanguageLoadsTheFilesOfItsRow_data();
    void setLanguageLoadsTheFilesOfItsRow();
    void qtTranslationIsAskedBeforeTheApplicationsOwn();
    void localizedUrlIsUnchangedInEveryLanguage_data();
    void localizedUrlIsUnchangedInEveryLanguage();
};

void TestMultiLanguage::setLanguageLoadsTheFilesOfItsRow_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("applicationText");
    QTest::addColumn<QString>("qtText");
    QTest::addColumn<int>("localizationIndex");

    QTest::newRow("1 English") << 1 << "Translation_en"
                               << "qt_en" << 0;
    QTest::newRow("2 French") << 2 << "Translation_fr"
                              << "qt_fr" << 2;
    QTest::newRow("3 Portuguese") << 3 << "Translation_pt"
                                  << "qt_pt" << 6;
    QTest::newRow("4 Italian") << 4 << "Translation_it"
                               << "qt_it" << 4;
    QTest::newRow("5 German") << 5 << "Translation_de"
                              << "qt_de" << 3;
    QTest::newRow("6 Spanish") << 6 << "Translation_es"
                               << "qt_es" << 5;
    // No files: both translators end up empty and the source texts show, yet the localisation
    // manager still hears of the language.
    QTest::newRow("7 Japanese, files missing") << 7 << "application"
                                               << "qt" << 1;
    QTest::newRow("0 means English") << 0 << "Translation_en"
                                     << "qt_en" << 0;
    QTest::newRow("8 means English") << 8 << "Translation_en"
                                     << "qt_en" << 0;
    QTest::newRow("-1 means English") << -1 << "Translation_en"
                                      << "qt_en" << 0;
}

void TestMultiLanguage::setLanguageLoadsTheFilesOfItsRow()
{
    QFETCH(int, code);
    QFETCH(QString, applicationText);
    QFETCH(QString, qtText);
    QFETCH(int, localizationIndex);

    MultiLanguage* const languages = MultiLanguage::instance();
    // Start from loaded translators, so that a missing file has to empty one.
    languages->setLanguage(2);
    QCOMPARE(probe("application"), QStringLiteral("Translation_fr"));
    localization->SetLocalizationIndex(-100);

    int indexOnSignal = 0;
    QString applicationTextOnSignal;
    QSignalSpy changes(languages, &MultiLanguage::languageChanged);
    const QMetaObject::Connection connection
        = connect(languages, &MultiLanguage::languageChanged, this, [&] {
              indexOnSignal = localization->LocalizationIndex();
              applicationTextOnSignal = probe("application");
          });
    languages->setLanguage(code);
    disconnect(connection);

    QCOMPARE(changes.count(), 1);
    // Listeners set their texts from the new files, before the localisation manager is told.
    QCOMPARE(applicationTextOnSignal, applicationText);
    QCOMPARE(indexOnSignal, -100);

    QCOMPARE(probe("application"), applicationText);
    QCOMPARE(probe("qt"), qtText);
    QCOMPARE(localization->LocalizationIndex(), localizationIndex);
}

void TestMultiLanguage::qtTranslationIsAskedBeforeTheApplicationsOwn()
{
    MultiLanguage::instance()->setLanguage(5);

    QCOMPARE(probe("shared"), QStringLiteral("qt_de"));
}

void TestMultiLanguage::localizedUrlIsUnchangedInEveryLanguage_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("url");

    for (int code = 0; code <= 8; ++code) {
        QTest::addRow("%d product page", code) << code << PRODUCT_PAGE_URL;
        QTest::addRow("%d not an address", code) << code << QStringLiteral("::no url here%");
    }
    QTest::newRow("empty") << 2 << QString();
}

void TestMultiLanguage::localizedUrlIsUnchangedInEveryLanguage()
{
    QFETCH(int, code);
    QFETCH(QString, url);

    MultiLanguage::instance()->setLanguage(code);

    QCOMPARE(MultiLanguage::instance()->localizedUrl(url), url);
}

ZELMORA_TEST_MAIN(TestMultiLanguage)

#include "tst_multilanguage.moc"
