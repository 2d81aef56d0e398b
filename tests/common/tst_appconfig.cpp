/*
 * Checks the per-user settings behind AppConfig: the defaults on an empty store, that a value kept
 * only under the organisation is ignored, that stored values are read back as given, and that
 * every setter has written its value to disk by the time it returns. The test opens the same store
 * directly through QSettings and compares what it finds there with the AppConfig getters. The
 * slots must run in declaration order, since the defaults check needs a store that no earlier slot
 * has written to. The kill check runs the setter in a separate writer process, so nothing in this
 * process can put the value on disk on its behalf.
 */
#include "common/appconfig.h"
#include "common/productconstants.h"
#include "tests/support/testenvironment.h"

#include <memory>

#include <QDir>
#include <QProcess>
#include <QSettings>

namespace {

// Each call makes a new QSettings on the application's own store, in the native format and in user
// scope.
std::unique_ptr<QSettings> applicationStore()
{
    auto store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             ORGANIZATION_NAME, APPLICATION_NAME);
    // Turns off the lookup in the organisation-wide store, so the keys and values read here are
    // only those stored for the application itself.
    store->setFallbacksEnabled(false);
    return store;
}

// Maps a key to the matching AppConfig getter, so the data tables can name settings by key; an
// unknown key ends the whole run through qFatal instead of returning a value.
QVariant readConfig(const QString& key)
{
    const AppConfig* const config = AppConfig::instance();
    if (key == QLatin1String("language")) {
        return config->language();
    }
    if (key == QLatin1String("LastOpenPath")) {
        return config->lastOpenPath();
    }
    if (key == QLatin1String("LastSavePath")) {
        return config->lastSavePath();
    }
    qFatal("no getter for %s", qPrintable(key));
}

} // namespace

// Runs in declaration order: the defaults are read before anything is written to the store.
class TestAppConfig : public QObject
{
    Q_OBJECT

private slots:
    void namesOfTheApplication();
    void freshAccountGivesDefaults_data();
    void freshAccountGivesDefaults();
    void organisationValueIsNotSeen_data();
    void organisationValueIsNotSeen();
    void storedValueIsRead_data();
    void storedValueIsRead();
    void setterValueSurvivesKill_data();
    void setterValueSurvivesKill();
};

// The names are compared only after instance() has been called, so the check covers names that
// AppConfig may set while it is being made.
void TestAppConfig::namesOfTheApplication()
{
    AppConfig::instance();

    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Varnholt"));
    QCOMPARE(QCoreApplication::applicationName(), APPLICATION_NAME);
    QVERIFY(!APPLICATION_NAME.isEmpty());
}

void TestAppConfig::freshAccountGivesDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("language") << "language" << QVariant(1);
    QTest::newRow("open path") << "LastOpenPath" << QVariant(QDir::homePath());
    QTest::newRow("save path") << "LastSavePath" << QVariant(QDir::homePath());
}

void TestAppConfig::freshAccountGivesDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    // Fails instead of comparing when any key is already present, because a value left by an
    // earlier run would then be read in place of the default.
    QVERIFY2(applicationStore()->allKeys().isEmpty(), "the test needs a fresh store");
    QCOMPARE(readConfig(key), expected);
}

void TestAppConfig::organisationValueIsNotSeen_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");

    // The organisation store gets 5 while the default is 1, so reading 1 shows that the getter
    // looked only in the application store.
    QTest::newRow("language") << "language" << QVariant(5) << QVariant(1);
    QTest::newRow("open path") << "LastOpenPath" << QVariant("/shared/open")
                               << QVariant(QDir::homePath());
    QTest::newRow("save path") << "LastSavePath" << QVariant("/shared/save")
                               << QVariant(QDir::homePath());
}

void TestAppConfig::organisationValueIsNotSeen()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    // With no application name, this opens the organisation-wide store, the one an application
    // store with fallbacks would consult for keys it lacks.
    QSettings organisationStore(QSettings::NativeFormat, QSettings::UserScope, ORGANIZATION_NAME);
    organisationStore.setValue(key, stored);
    organisationStore.sync();

    // Guards the test itself: a store with fallbacks would find the value.
    const QSettings withFallbacks(QSettings::NativeFormat, QSettings::UserScope, ORGANIZATION_NAME,
                                  APPLICATION_NAME);
    QCOMPARE(withFallbacks.value(key), stored);

    QCOMPARE(readConfig(key), expected);
}

void TestAppConfig::storedValueIsRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("language") << "language" << QVariant(7) << QVariant(7);
    // "English" does not convert to an int, so the getter gives 0 rather than the default 1: a
    // stored value is used even when it cannot be read as a number.
    QTest::newRow("language that does not convert")
        << "language" << QVariant("English") << QVariant(0);
    QTest::newRow("open path") << "LastOpenPath" << QVariant("/documents/in")
                               << QVariant("/documents/in");
    // The path comes back although no such folder exists, so the getter does not check that the
    // folder is there.
    QTest::newRow("missing folder")
        << "LastSavePath" << QVariant("/no/such/folder") << QVariant("/no/such/folder");
}

void TestAppConfig::storedValueIsRead()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    const std::unique_ptr<QSettings> store = applicationStore();
    store->setValue(key, stored);
    store->sync();

    QCOMPARE(readConfig(key), expected);
}

void TestAppConfig::setterValueSurvivesKill_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("language") << "language"
                              << "6";
    QTest::newRow("open path") << "LastOpenPath"
                               << "/documents/opened here";
    QTest::newRow("save path") << "LastSavePath"
                               << "/documents/saved here";
}

// The writer calls the setter in a process of its own and is killed as soon as the call has
// returned, so the value can only be in the store if the setter synced it.
void TestAppConfig::setterValueSurvivesKill()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QProcess writer;
    writer.start(QStringLiteral(ZELMORA_APPCONFIG_WRITER), {key, value});
    QVERIFY(writer.waitForStarted());
    // Waits for the "written" line, which the writer prints only after the setter has returned.
    QVERIFY(writer.waitForReadyRead());
    QCOMPARE(writer.readLine().trimmed(), QByteArray("written"));
    // Killing the writer stops it before any shutdown code runs, and CrashExit confirms that it
    // did not exit on its own.
    writer.kill();
    QVERIFY(writer.waitForFinished());
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

    // A new store object reads the value back; toString turns the stored language into "6", so it
    // can be compared with the argument text.
    QCOMPARE(applicationStore()->value(key).toString(), value);
}

ZELMORA_TEST_MAIN(TestAppConfig)

#include "tst_appconfig.moc"
