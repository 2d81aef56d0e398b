#include "common/productconstants.h"
#include "tests/support/testenvironment.h"

#include <QUrl>

namespace {

// Other translation units read the constants while their own statics are made, before main.
const QString configFolderAtStaticInit = QStringLiteral("C:/Users/u") + CONFIG_DIR;

} // namespace

class TestProductConstants : public QObject
{
    Q_OBJECT

private slots:
    void perUserFolders_data();
    void perUserFolders();
    void readableDuringStaticInitialisation();
    void webAddresses_data();
    void webAddresses();
    void crashReportingOffInThisBuild();
};

void TestProductConstants::perUserFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");

    QTest::newRow("Config") << CONFIG_DIR << "Config";
    QTest::newRow("Log") << LOG_DIR << "Log";
    QTest::newRow("Temp") << TEMP_DIR << "Temp";
}

void TestProductConstants::perUserFolders()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);

    const QString expected = QStringLiteral("C:/Users/u/AppData/Roaming/Varnholt/Brisquel/") + name;
    QCOMPARE(QStringLiteral("C:/Users/u") + folder, expected);

    // Appended to the home folder as Qt gives it, the path needs no cleaning up.
    const QString path = QDir::homePath() + folder;
    QCOMPARE(QDir::cleanPath(path), path);
}

void TestProductConstants::readableDuringStaticInitialisation()
{
    QCOMPARE(configFolderAtStaticInit,
             QStringLiteral("C:/Users/u/AppData/Roaming/Varnholt/Brisquel/Config"));
}

void TestProductConstants::webAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("shown");

    QTest::newRow("user guide") << USER_GUIDE_URL << true;
    QTest::newRow("product page") << PRODUCT_PAGE_URL << true;
    QTest::newRow("support") << SUPPORT_URL << true;
    QTest::newRow("FAQ") << FAQ_URL << false;
}

// An empty address hides its menu entry; any other must be one a browser can open.
void TestProductConstants::webAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, shown);

    QCOMPARE(!address.isEmpty(), shown);
    if (shown) {
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QVERIFY(!url.host().isEmpty());
    }
}

void TestProductConstants::crashReportingOffInThisBuild()
{
    QVERIFY(CRASH_REPORT_DSN.isEmpty());
}

ZELMORA_TEST_MAIN(TestProductConstants)

#include "tst_productconstants.moc"
