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
    void readsARequestThatArrivesInPiecesOnce();
    void rejectsDamagedRequests_data();
    void rejectsDamagedRequests();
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
    InstanceRequest request;
    QCOMPARE(request.readFrom(device), InstanceRequest::Complete);
    QCOMPARE(request.paths(), paths);
    // The request's own bytes are consumed, nothing after them, also when asked again.
    QCOMPARE(request.readFrom(device), InstanceRequest::Complete);
    QCOMPARE(device.readAll(), QByteArray("trailing"));
}

void TestInstanceRequest::readsARequestThatArrivesInPiecesOnce()
{
    const QStringList paths {QStringLiteral("/home/u/one.pdf"), QStringLiteral("/home/u/two.pdf")};
    const QByteArray request = InstanceRequest::encode(paths);

    // Every split point, including those inside the count, a length and a code unit, and then
    // the rest byte by byte: each piece is taken as it arrives (nothing waits in the device to be
    // parsed again), and only the last byte completes the request.
    for (qsizetype split = 0; split < request.size(); ++split) {
        QByteArray arrived = request.left(split);
        QBuffer device(&arrived);
        QVERIFY(device.open(QIODevice::ReadOnly));
        InstanceRequest reader;
        QCOMPARE(reader.readFrom(device), InstanceRequest::Incomplete);
        QVERIFY(reader.paths().isEmpty());
        QCOMPARE(device.bytesAvailable(), 0);

        for (qsizetype at = split; at < request.size(); ++at) {
            QCOMPARE(reader.readFrom(device), InstanceRequest::Incomplete);
            arrived.append(request.at(at));
            QCOMPARE(device.bytesAvailable(), 1);
        }
        QCOMPARE(reader.readFrom(device), InstanceRequest::Complete);
        QCOMPARE(device.bytesAvailable(), 0);
        QCOMPARE(reader.paths(), paths);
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
    QTest::newRow("endless bytes after the paths announced") << bigEndian32(3)
            + encodedPath(QStringLiteral("/a"))
            + bigEndian32(InstanceRequest::maximumPathLength * 2)
            + QByteArray(InstanceRequest::maximumBytes, 'x');
}

void TestInstanceRequest::rejectsDamagedRequests()
{
    QFETCH(QByteArray, bytes);

    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    InstanceRequest request;
    QCOMPARE(request.readFrom(device), InstanceRequest::Damaged);
    QVERIFY(request.paths().isEmpty());
    // Damage is final: nothing more is read.
    const qint64 left = device.bytesAvailable();
    QCOMPARE(request.readFrom(device), InstanceRequest::Damaged);
    QCOMPARE(device.bytesAvailable(), left);
}

ZELMORA_TEST_MAIN(TestInstanceRequest)
#include "tst_instancerequest.moc"
