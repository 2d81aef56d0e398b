/*
 * Checks that ContentScanner counts a content stream as Poppler's parser would: operators, bytes
 * shown by text operators, and XObject names passed to Do. The helper hands the stream over in
 * pieces and, after finish, takes its counts from cost(). Each data row is scanned whole, then
 * byte by byte, then in pieces of three, so a token split across pieces must count the same. One
 * last test checks that the setup cost returned by the callback for each name is added for every
 * use.
 */
#include "tests/support/testenvironment.h"
#include "viewer/model/pdf/contentscanner.h"

#include <QStringList>

using namespace zelmora;
using Model::ContentCost;
using Model::ContentScanner;

namespace {

// What a scan of `content` counted, handed over in pieces of `pieceSize` bytes.
struct Scan
{
    quint64 operators = 0;
    quint64 shownBytes = 0;
    QStringList drawn;
};

Scan scanned(const QByteArray& content, qsizetype pieceSize)
{
    Scan scan;
    // The callback records each name passed to Do and returns a setup cost of 0, so operations
    // holds only the per-operator and per-byte parts.
    ContentScanner scanner([&scan](const std::string& name) -> quint64 {
        scan.drawn.append(QString::fromStdString(name));
        return 0;
    });
    for (qsizetype from = 0; from < content.size(); from += pieceSize) {
        const QByteArray piece = content.mid(from, pieceSize);
        scanner.scan(piece.constData(), std::size_t(piece.size()));
    }
    scanner.finish();
    const ContentCost cost = scanner.cost();
    // Operations carries a charge of one per bytesPerOperation bytes of stream. Taking that away
    // leaves one per operator.
    scan.operators = cost.operations - quint64(content.size()) / ContentCost::bytesPerOperation;
    scan.shownBytes = cost.shownBytes;
    return scan;
}

} // namespace

// The count of one content stream: operators, the bytes that text operators show and the
// XObjects drawn, as Poppler's parser reads the stream, whatever pieces it comes in.
class TestContentScanner : public QObject
{
    Q_OBJECT

private slots:
    void countsAsPopplerReads_data();
    void countsAsPopplerReads();
    void usesCostWhatTheyAreTold();
};

void TestContentScanner::countsAsPopplerReads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("operators");
    QTest::addColumn<int>("shownBytes");
    QTest::addColumn<QStringList>("drawn");

    QTest::newRow("operators and operands")
        << QByteArray("q 1 0 0 1 72 72 cm 0.5 g 0 0 10 10 re f Q") << 6 << 0 << QStringList();
    // The keywords and the array are operands, so only d counts.
    QTest::newRow("keywords that are operands")
        << QByteArray("true false null [1 -2 +.5] d") << 1 << 0 << QStringList();
    QTest::newRow("a shown string")
        << QByteArray("BT /F1 12 Tf 72 700 Td (Hello) Tj ET") << 5 << 5 << QStringList();
    // The shown bytes are 2 from He, 3 from llo and 5 from the five hexadecimal pairs, 10 in all.
    // The numbers between them show nothing.
    QTest::newRow("strings of a TJ array")
        << QByteArray("BT [(He) -20 (llo) 5 <776f726c64>] TJ ET") << 3 << 10 << QStringList();
    QTest::newRow("strings with ' and \"")
        << QByteArray("(ab)' 1 2 (cde)\" (unshown) Tz") << 3 << 5 << QStringList();
    // The 11 bytes are a ) b ( c ) d, then \101 for one byte, \012 for one byte followed by 3, a
    // backslash-newline that adds nothing, and x.
    QTest::newRow("escapes and nested parentheses")
        << QByteArray("(a\\)b(c)d\\101\\0123\\\nx) Tj") << 1 << 11 << QStringList();
    // The lone last digit still makes a byte, so three bytes are shown.
    QTest::newRow("odd hexadecimal digits")
        << QByteArray("<48 65 6> Tj") << 1 << 3 << QStringList();
    QTest::newRow("a comment") << QByteArray("% 1 2 re f Tj\nq % Q\rQ") << 2 << 0 << QStringList();
    QTest::newRow("dictionaries as operands")
        << QByteArray("/Span << /ActualText (x) /N <</A 1>> >> BDC EMC") << 2 << 0 << QStringList();
    QTest::newRow("XObjects by name")
        << QByteArray("/Im1 Do q /Fm#20x Do Q /Tag Do") << 5 << 0
        << QStringList {QStringLiteral("Im1"), QStringLiteral("Fm x"), QStringLiteral("Tag")};
    // Only the first 127 bytes of a longer name reach the callback.
    QTest::newRow("a name truncated as Poppler does")
        << QByteArray("/" + QByteArray(200, 'n') + " Do") << 1 << 0
        << QStringList {QString(127, QLatin1Char('n'))};
    // Counts as q, one for the inline image, Q and Tj. The Q and EIq inside the image data are
    // passed over, because the data ends only at the EI that stands alone.
    QTest::newRow("inline image data passed over")
        << QByteArray("q BI /W 2 /H 1 /CS /G /BPC 8 ID xyQ EIq EI Q (ab) Tj") << 4 << 2
        << QStringList();
    QTest::newRow("inline image data with white space and delimiters")
        << QByteArray("BI /W 9 ID \n(( /Do Tj EI\n/X Do") << 2 << 0
        << QStringList {QStringLiteral("X")};
}

void TestContentScanner::countsAsPopplerReads()
{
    QFETCH(QByteArray, content);
    QFETCH(int, operators);
    QFETCH(int, shownBytes);
    QFETCH(QStringList, drawn);

    for (const qsizetype pieceSize : {content.size(), qsizetype(1), qsizetype(3)}) {
        const Scan scan = scanned(content, pieceSize);
        QCOMPARE(scan.operators, quint64(operators));
        QCOMPARE(scan.shownBytes, quint64(shownBytes));
        QCOMPARE(scan.drawn, drawn);
    }
}

// What an XObject costs to set up is added to the stream's operations once for each use.
void TestContentScanner::usesCostWhatTheyAreTold()
{
    const QByteArray content("/A Do /B Do /A Do");
    // The names resolve to 100 for A and 7 for B. The three uses then add 100 + 7 + 100 = 207 to
    // the 3 Do operators and the per-byte charge.
    ContentScanner scanner(
        [](const std::string& name) -> quint64 { return name == "A" ? 100 : 7; });
    scanner.scan(content.constData(), std::size_t(content.size()));
    scanner.finish();
    QCOMPARE(scanner.cost().operations,
             3 + 207 + quint64(content.size()) / ContentCost::bytesPerOperation);
}

ZELMORA_TEST_MAIN(TestContentScanner)
#include "tst_contentscanner.moc"
