#include "main/instancerequest.h"
#include "tests/main/requestbytes.h"
#include "tests/support/testenvironment.h"

#include <QBuffer>

// The request a later start sends to the running instance, as bytes, and read back from a device
// that may hold only part of it.
class TestInstanceRequest : public QObject
{
    Q_OBJECT

private slots:
    void encodesTheWireFormat_data();
    void encodesTheWireFormat();
    void readsWhatItEncodes_data();
    void readsWhatItEncodes();
    void waitsForARequestThatArrivesInPieces();
    void rejectsDamagedRequests_data();
    void rejectsDamagedRequests();
    void boundsTheBytesOfAnUnfinishedRequest();
};

using namespace zelmora::Test;

void TestInstanceRequest::encodesTheWireFormat_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no file: a zero count") << QStringList() << QByteArray("\0\0\0\0", 4);
    QTest::newRow("one path") << QStringList {QStringLiteral("/a")}
                              << QByteArray("\0\0\0\x01"
                                            "\0\0\0\x04"
                                            "\0/\0a",
                                            12);
    QTest::newRow("beyond ASCII and the basic plane")
        << QStringList {QStringLiteral("/tmp/Grüße.pdf"), QStringLiteral("/x/\U0001D45B.djvu")}
        << bigEndian32(2) + encodedPath(QStringLiteral("/tmp/Grüße.pdf")) + bigEndian32(20)
            + QByteArray("\0/\0x\0/\xd8\x35\xdc\x5b\0.\0d\0j\0v\0u", 20);
}

void TestInstanceRequest::encodesTheWireFormat()
{
    QFETCH(QStringList, paths);
    QFETCH(QByteArray, bytes);

    QCOMPARE(InstanceRequest::encode(paths).toHex(' '), bytes.toHex(' '));
}

void TestInstanceRequest::readsWhatItEncodes_data()
{
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("none") << QStringList();
    QTest::newRow("two in order, a duplicate kept")
        << QStringList {QStringLiteral("/b/second.pdf"), QStringLiteral("/a/first.djvu"),
                        QStringLiteral("/b/second.pdf")};
    QTest::newRow("the longest path")
        << QStringList {QString(qsizetype(InstanceRequest::maximumPathLength), QLatin1Char('p'))};
}

void TestInstanceRequest::readsWhatItEncodes()
{
    QFETCH(QStringList, paths);

    QByteArray bytes = InstanceRequest::encode(paths) + "trailing";
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QStringList read;
    QCOMPARE(InstanceRequest::read(device, read), InstanceRequest::Complete);
    QCOMPARE(read, paths);
    // The request's own bytes are consumed, nothing after them.
    QCOMPARE(device.readAll(), QByteArray("trailing"));
}

void TestInstanceRequest::waitsForARequestThatArrivesInPieces()
{
    const QStringList paths {QStringLiteral("/home/u/one.pdf"), QStringLiteral("/home/u/two.pdf")};
    const QByteArray request = InstanceRequest::encode(paths);

    // Every split point, including those inside the count, a length and a code unit: the first
    // piece alone is incomplete and consumes nothing; with the rest the request reads whole.
    for (qsizetype split = 0; split < request.size(); ++split) {
        QByteArray arrived = request.left(split);
        QBuffer device(&arrived);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QStringList read {QStringLiteral("stale")};
        QCOMPARE(InstanceRequest::read(device, read), InstanceRequest::Incomplete);
        QVERIFY(read.isEmpty());
        QCOMPARE(device.pos(), 0);

        arrived.append(request.mid(split));
        QCOMPARE(InstanceRequest::read(device, read), InstanceRequest::Complete);
        QCOMPARE(read, paths);
    }
}

void TestInstanceRequest::rejectsDamagedRequests_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a count beyond the bound") << bigEndian32(0xffffffffu);
    QTest::newRow("a null string") << bigEndian32(1) + bigEndian32(0xffffffffu);
    QTest::newRow("an odd byte length") << bigEndian32(1) + bigEndian32(3) + QByteArray("\0/\0", 3);
    QTest::newRow("a path beyond the bound")
        << bigEndian32(1) + bigEndian32((InstanceRequest::maximumPathLength + 1) * 2);
    QTest::newRow("a huge length, announced before its bytes")
        << bigEndian32(1) + bigEndian32(0x7ffffffe);
    // Each path is within its bound, but together they exceed what a request may hold.
    const QByteArray longPath
        = encodedPath(QString(qsizetype(InstanceRequest::maximumPathLength), QLatin1Char('q')));
    QByteArray tooMany = bigEndian32(100);
    while (tooMany.size() <= InstanceRequest::maximumBytes)
        tooMany += longPath;
    QTest::newRow("paths that together exceed the bound") << tooMany;
}

void TestInstanceRequest::rejectsDamagedRequests()
{
    QFETCH(QByteArray, bytes);

    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QStringList read {QStringLiteral("stale")};
    QCOMPARE(InstanceRequest::read(device, read), InstanceRequest::Damaged);
    QVERIFY(read.isEmpty());
}

void TestInstanceRequest::boundsTheBytesOfAnUnfinishedRequest()
{
    // A count of three followed by one path and then endless bytes that never finish the second:
    // once more bytes wait than any complete request could hold, the request is damaged.
    QByteArray bytes = bigEndian32(3) + encodedPath(QStringLiteral("/a"))
        + bigEndian32(InstanceRequest::maximumPathLength * 2);
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QStringList read;
    QCOMPARE(InstanceRequest::read(device, read), InstanceRequest::Incomplete);

    bytes.append(QByteArray(InstanceRequest::maximumBytes, 'x'));
    QCOMPARE(InstanceRequest::read(device, read), InstanceRequest::Damaged);
    QVERIFY(read.isEmpty());
}

ZELMORA_TEST_MAIN(TestInstanceRequest)
#include "tst_instancerequest.moc"
