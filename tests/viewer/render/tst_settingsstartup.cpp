/*
 * Checks how the settings interpret a prepared store when a process starts. Each case clears the
 * shared native store, writes one key and runs the probe executable named by
 * ZELMORA_SETTINGS_PROBE. probeSettings collects the probe's "key=value" output into a hash, and
 * the test compares the text for its key. The right-to-left cases also set the locale variables of
 * the child process, to show that the default follows the locale unless a value is stored.
 */
#include "tests/support/testenvironment.h"

#include <memory>

#include <QProcess>
#include <QSettings>

namespace {

// Runs a fresh process over the current store and returns its "key=value" lines.
QHash<QString, QString> probeSettings(const QProcessEnvironment& environment)
{
    // waitForFinished uses its default timeout. A hang, crash or non-zero exit logs the probe's
    // stderr and returns an empty hash, so the comparison then fails against an empty string.
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ZELMORA_SETTINGS_PROBE), QStringList());
    if (!probe.waitForFinished() || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0) {
        qWarning("settings probe failed: %s", probe.readAllStandardError().constData());
        return {};
    }

    QHash<QString, QString> values;
    const QList<QByteArray> lines = probe.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        // Only the first '=' separates key from value, so a value may itself contain '='. Lines
        // without '=', lines starting with '=', and the empty line after the final newline are
        // skipped.
        const qsizetype separator = line.indexOf('=');
        if (separator > 0) {
            values.insert(QString::fromUtf8(line.left(separator)),
                          QString::fromUtf8(line.mid(separator + 1)));
        }
    }
    return values;
}

} // namespace

// Kept values are read only when a process makes the settings object, so each case prepares the
// store and asks a fresh probe process what it made of it.
class TestSettingsStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keptValueInFreshProcess_data();
    void keptValueInFreshProcess();
    void rightToLeftModeFollowsLocale_data();
    void rightToLeftModeFollowsLocale();

private:
    std::unique_ptr<QSettings> m_store;
};

// The names have to match the ones Settings uses, otherwise the probe reads a different store.
void TestSettingsStartup::initTestCase()
{
    m_store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                          QStringLiteral("zelmora"), QStringLiteral("zelmora"));
}

void TestSettingsStartup::keptValueInFreshProcess_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    // A tile size of 0 or less, or one that does not convert, falls back to 1024, while 1 is kept,
    // so the smallest accepted size is 1. This differs from pagesPerRow below, which gives 0 when
    // the value does not convert.
    QTest::newRow("tile size 0") << "pageItem/tileSize" << QVariant(0) << "1024";
    QTest::newRow("negative tile size") << "pageItem/tileSize" << QVariant(-256) << "1024";
    QTest::newRow("tile size that does not convert")
        << "pageItem/tileSize" << QVariant("wide") << "1024";
    QTest::newRow("smallest tile size") << "pageItem/tileSize" << QVariant(1) << "1";
    QTest::newRow("tile size") << "pageItem/tileSize" << QVariant(512) << "512";
    // An "M" value is multiplied by 1024: 256 × 1024 = 262144. In the next row, 4194304 × 1024 =
    // 4294967296 exceeds the int range and is clamped to 2147483647.
    QTest::newRow("cache size") << "pageItem/cacheSize" << QVariant("256M") << "262144";
    QTest::newRow("cache size past int")
        << "pageItem/cacheSize" << QVariant("4194304M") << "2147483647";
    QTest::newRow("tiling") << "pageItem/useTiling" << QVariant(true) << "true";
    // The probe prints colours with their alpha first, so "#102030" comes back as "#ff102030".
    QTest::newRow("paper colour") << "pageItem/paperColor" << QVariant("#102030") << "#ff102030";
    QTest::newRow("paper colour that does not convert")
        << "pageItem/paperColor" << QVariant("papyrus") << "invalid";
    QTest::newRow("pages per row") << "documentView/pagesPerRow" << QVariant(5) << "5";
    QTest::newRow("pages per row that does not convert")
        << "documentView/pagesPerRow" << QVariant("many") << "0";
    QTest::newRow("page spacing") << "documentView/pageSpacing" << QVariant(7.5) << "7.5";
    QTest::newRow("thumbnail size that does not convert")
        << "documentView/thumbnailSize" << QVariant("big") << "0";
}

void TestSettingsStartup::keptValueInFreshProcess()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);

    // Clearing first means every key except the one under test takes its default in the probe.
    m_store->clear();
    m_store->setValue(key, stored);
    m_store->sync();

    const QHash<QString, QString> values = probeSettings(QProcessEnvironment::systemEnvironment());
    QCOMPARE(values.value(key), expected);
}

void TestSettingsStartup::rightToLeftModeFollowsLocale_data()
{
    // An invalid stored value leaves the key out of the store.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    // An invalid QVariant marks the cases where the key is absent, so that the locale alone
    // decides the value.
    QTest::newRow("C") << "C.UTF-8" << QVariant() << "false";
    QTest::newRow("German") << "de_DE.UTF-8" << QVariant() << "false";
    QTest::newRow("Arabic") << "ar_EG.UTF-8" << QVariant() << "true";
    QTest::newRow("Hebrew") << "he_IL.UTF-8" << QVariant() << "true";
    QTest::newRow("stored value wins in Arabic") << "ar_EG.UTF-8" << QVariant(false) << "false";
    QTest::newRow("stored value wins in C") << "C.UTF-8" << QVariant(true) << "true";
}

void TestSettingsStartup::rightToLeftModeFollowsLocale()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);

    const QString key = QStringLiteral("documentView/rightToLeftMode");
    m_store->clear();
    if (stored.isValid()) {
        m_store->setValue(key, stored);
    }
    m_store->sync();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LANG carry the locale, and an inherited LANGUAGE is removed so that it cannot
    // affect the system locale the probe sees.
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    environment.remove(QStringLiteral("LANGUAGE"));

    QCOMPARE(probeSettings(environment).value(key), expected);
}

ZELMORA_TEST_MAIN(TestSettingsStartup)

#include "tst_settingsstartup.moc"
