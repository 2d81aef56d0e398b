/*
 * Checks readCacheSize, whose result is in KiB, against a settings file in a temporary directory.
 * Each row writes one value under pageItem/cacheSize, or leaves the key out, and compares the
 * result for a given default. The rows cover unit suffixes, text that falls back to the default,
 * truncation of bytes to KiB, and clamping to the int range.
 */
#include "tests/support/testenvironment.h"
#include "viewer/render/cachesize.h"

#include <limits>

#include <QSettings>
#include <QTemporaryDir>

using zelmora::readCacheSize;

class TestCacheSize : public QObject
{
    Q_OBJECT

private slots:
    void readsCacheSize_data();
    void readsCacheSize();

private:
    // Created once for the test object. Every row reuses the same INI file, which clear() empties
    // first.
    QTemporaryDir m_directory;
};

void TestCacheSize::readsCacheSize_data()
{
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();

    // An invalid stored value means the key is missing. A default that is not a whole number of
    // MiB shows where the text falls back to the default and where to whole MiB of it.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("defaultCacheSize");
    QTest::addColumn<int>("expected");

    // Results are in KiB: 256 MiB is 256 × 1024 = 262144, and 2048 bytes is 2.
    QTest::newRow("MiB") << QVariant("256M") << 131072 << 262144;
    QTest::newRow("KiB with blanks") << QVariant(" 512K ") << 131072 << 512;
    QTest::newRow("bytes") << QVariant("2048") << 131072 << 2;
    QTest::newRow("unknown unit") << QVariant("12x") << 131072 << 131072;
    QTest::newRow("default as MiB") << QVariant("128M") << 131072 << 131072;
    QTest::newRow("default as KiB") << QVariant("131072K") << 131072 << 131072;
    QTest::newRow("one MiB in bytes") << QVariant("1048576") << 131072 << 1024;
    // Only upper-case suffixes are recognised; lower-case ones fall back to the default.
    QTest::newRow("lower-case m") << QVariant("64m") << 131072 << 131072;
    QTest::newRow("lower-case k") << QVariant("64k") << 131072 << 131072;
    QTest::newRow("not a number") << QVariant("abc") << 131072 << 131072;
    QTest::newRow("empty text") << QVariant("") << 131072 << 131072;
    QTest::newRow("stored as a number") << QVariant(4096) << 131072 << 4;
    // Bytes are cut down to whole KiB, so 1023 bytes gives 0 rather than the default.
    QTest::newRow("less than one KiB") << QVariant("1023") << 131072 << 0;

    QTest::newRow("missing key") << QVariant() << 1500 << 1500;
    // A default of 1500 KiB is one MiB and a bit more. A bad count before M gives the default cut
    // to whole MiB, which is 1024, while a bad count before K, or with no unit, gives 1500
    // unchanged.
    QTest::newRow("unit without number") << QVariant("M") << 1500 << 1024;
    QTest::newRow("fraction of MiB") << QVariant("1.5M") << 1500 << 1024;
    QTest::newRow("fraction of KiB") << QVariant("1.5K") << 1500 << 1500;
    QTest::newRow("fraction of bytes") << QVariant("1.5") << 1500 << 1500;

    // 2097151 × 1024 = 2147482624 still fits an int. One more MiB is 2^31, which clamps to the int
    // maximum.
    QTest::newRow("largest MiB that fits") << QVariant("2097151M") << 131072 << 2147482624;
    QTest::newRow("MiB just past int") << QVariant("2097152M") << 131072 << intMax;
    QTest::newRow("MiB count past int") << QVariant("99999999999M") << 131072 << intMax;
    QTest::newRow("MiB count past 64 bits")
        << QVariant("99999999999999999999999M") << 131072 << intMax;
    QTest::newRow("KiB just past int") << QVariant("2147483648K") << 131072 << intMax;
    // 2199023253504 bytes is 2147483646 KiB, exactly intMax − 1. Another 2048 bytes reach 2^31
    // KiB, which clamps.
    QTest::newRow("bytes that fit") << QVariant("2199023253504") << 131072 << intMax - 1;
    QTest::newRow("bytes just past int KiB") << QVariant("2199023255552") << 131072 << intMax;
    QTest::newRow("bytes past 64 bits") << QVariant("99999999999999999999999") << 131072 << intMax;
    // Negative sizes clamp at the int minimum instead of wrapping.
    QTest::newRow("negative MiB past int") << QVariant("-2097153M") << 131072 << intMin;
    QTest::newRow("negative KiB past int") << QVariant("-3000000000K") << 131072 << intMin;
}

void TestCacheSize::readsCacheSize()
{
    QFETCH(QVariant, stored);
    QFETCH(int, defaultCacheSize);
    QFETCH(int, expected);

    QVERIFY(m_directory.isValid());
    QSettings settings(m_directory.filePath(QStringLiteral("cachesize.ini")), QSettings::IniFormat);
    settings.clear();
    if (stored.isValid()) {
        settings.setValue(QStringLiteral("pageItem/cacheSize"), stored);
    }

    QCOMPARE(readCacheSize(settings, defaultCacheSize), expected);
}

ZELMORA_TEST_MAIN(TestCacheSize)

#include "tst_cachesize.moc"
