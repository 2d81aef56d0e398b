/*
 * Tests the platform product services: product metadata, the shared update service, the start of
 * crash reporting, and the shared localization manager. The helper product builds a metadata
 * object with an id, a version and a fixed company name. The update tests set up a separate log
 * folder for each data row, because each update check is expected to write exactly one log line.
 */
#include "platform/ikqerror.h"
#include "platform/ikqlocalizationmgr.h"
#include "platform/ikqlogconfig.h"
#include "platform/ikqproductmeta.h"
#include "platform/ikqsentryservice.h"
#include "platform/ikqupdatesservice.h"
#include "tests/platform/logtestsupport.h"
#include "tests/support/testenvironment.h"

using namespace Tolvenar;
using namespace zelmora::Test;

class TestProductServices : public QObject
{
    Q_OBJECT

private slots:
    void productMetaKeepsWhatItIsGiven();
    void updateServiceSharesTheMetadataItIsHanded();
    void checkForUpdatesWritesOneLogLine_data();
    void checkForUpdatesWritesOneLogLine();
    void crashReportStartRecordsTheAddress_data();
    void crashReportStartRecordsTheAddress();
    void localizationManagerKeepsItsIndex();

private:
    QTemporaryDir m_directory;
};

namespace {

std::shared_ptr<IKQProductMeta> product(const std::string& id, const std::string& version)
{
    // Each call makes a new metadata object, so callers never share one.
    auto meta = IKQProductMeta::MallocProductMeta(id);
    meta->SetVersion(version);
    meta->SetCompanyName("Varnholt");
    return meta;
}

} // namespace

void TestProductServices::productMetaKeepsWhatItIsGiven()
{
    const auto meta = IKQProductMeta::MallocProductMeta("10019");
    QVERIFY(meta);
    QCOMPARE(meta->ProductId(), std::string("10019"));
    // Version and company start empty; only the id is set at creation.
    QVERIFY(meta->Version().empty());
    QVERIFY(meta->CompanyName().empty());

    meta->SetVersion("2.0.0");
    meta->SetCompanyName("Varnholt");
    QCOMPARE(meta->Version(), std::string("2.0.0"));
    QCOMPARE(meta->CompanyName(), std::string("Varnholt"));

    // A second object made for the same id is a different object, so metadata is not shared per
    // id.
    QVERIFY(IKQProductMeta::MallocProductMeta("10019") != meta);
}

void TestProductServices::updateServiceSharesTheMetadataItIsHanded()
{
    const auto service = IKQUpdatesService::Shared();
    QVERIFY(service);
    // Two calls return the same pointer, so the service is one instance for the whole process, and
    // state set by one test carries into the next.
    QCOMPARE(IKQUpdatesService::Shared(), service);

    auto meta = product("10019", "2.0.0");
    const IKQProductMeta* const handed = meta.get();
    service->SetProductMeta(meta, true);
    // The test drops its own reference, and the service must still hold the object, as the
    // matching address below shows.
    meta.reset();

    QCOMPARE(service->ProductMeta().get(), handed);
    QCOMPARE(service->ProductMeta()->Version(), std::string("2.0.0"));
    QVERIFY(service->IsEnabled());

    service->SetProductMeta(product("10019", "2.0.0"), false);
    // The second argument alone turns checking off, even with the same product.
    QVERIFY(!service->IsEnabled());
}

void TestProductServices::checkForUpdatesWritesOneLogLine_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("passProduct");
    QTest::addColumn<QString>("line");

    QTest::newRow("registered product")
        << true << true << false
        << QStringLiteral("Update check for product 10019 version 2.0.0 of Varnholt: no update "
                          "source in this build");
    // A product passed to the check is reported in place of the registered one.
    QTest::newRow("product passed with the check")
        << true << true << true
        << QStringLiteral("Update check for product 77 version 9.1 of Varnholt: no update "
                          "source in this build");
    // With checks off, the line names the registered id but no version.
    QTest::newRow("checks off") << true << false << false
                                << QStringLiteral("Update check: off for product 10019");
    QTest::newRow("nothing registered")
        << false << true << false << QStringLiteral("Update check: no product has been registered");
}

void TestProductServices::checkForUpdatesWritesOneLogLine()
{
    QFETCH(bool, registered);
    QFETCH(bool, enabled);
    QFETCH(bool, passProduct);
    QFETCH(QString, line);

    const QString folder = m_directory.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(IKQLogConfig::InitializeLogConfig(folder.toStdString()));
    const auto service = IKQUpdatesService::Shared();
    // Registers a product, or none, at the start of each row, replacing whatever earlier tests
    // left in the shared service.
    service->SetProductMeta(registered ? product("10019", "2.0.0") : nullptr, enabled);
    // The count is compared relative to this value because the shared service keeps counting
    // across rows and tests.
    const int checksBefore = service->CheckCount();

    service->CheckForUpdates(passProduct ? product("77", "9.1") : nullptr);
    IKQLogConfig::FlushBuffer();

    QCOMPARE(textsOf(readLog(folder)), QStringList {line});
    // Every call counts as a check, even when checks are off or nothing is registered.
    QCOMPARE(service->CheckCount(), checksBefore + 1);
}

void TestProductServices::crashReportStartRecordsTheAddress_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<bool>("refused");

    // An empty address turns crash reporting off without an error, yet it is still recorded.
    QTest::newRow("empty address: off") << QString() << false;
    // An address that this build has no client for is refused with an error that carries a
    // message.
    QTest::newRow("address without a client")
        << QStringLiteral("https://0123456789abcdef0123456789abcdef@ingest.example/42") << true;
}

void TestProductServices::crashReportStartRecordsTheAddress()
{
    QFETCH(QString, dsn);
    QFETCH(bool, refused);

    const auto error = IKQSentryService::StartSentryWith(dsn.toStdString());

    QCOMPARE(error != nullptr, refused);
    if (error) {
        QVERIFY(!error->Message().empty());
    }
    // Both rows record the requested address, whether the start was refused or not.
    QCOMPARE(IKQSentryService::RequestedDsn(), std::optional<std::string>(dsn.toStdString()));
}

void TestProductServices::localizationManagerKeepsItsIndex()
{
    const auto manager = IKQLocalizationMgr::SharedLocalizationMgr();
    QVERIFY(manager);
    // Starts at 0 only as long as no earlier test in this process changed the shared manager.
    QCOMPARE(manager->LocalizationIndex(), 0);

    manager->SetLocalizationIndex(6);

    QCOMPARE(IKQLocalizationMgr::SharedLocalizationMgr(), manager);
    QCOMPARE(IKQLocalizationMgr::SharedLocalizationMgr()->LocalizationIndex(), 6);
}

ZELMORA_TEST_MAIN(TestProductServices)
#include "tst_productservices.moc"
