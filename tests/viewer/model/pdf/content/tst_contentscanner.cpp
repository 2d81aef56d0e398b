/*
 * Tests ContentScanner against what Poppler's parser makes of a content stream. The checked
 * figures are operator count, bytes shown by text operators, drawn XObjects, graphics states and
 * fonts, and the most objects held in one operator's operands. scanned drives a scanner through a
 * callback that records each resource it is told of. It then takes the per-byte share out of the
 * cost, so only operators remain. Each case is checked for the stream whole and in small pieces.
 */
#include "tests/support/testenvironment.h"
#include "viewer/model/pdf/content/contentscanner.h"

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
    // The most objects held inside one operator's arrays and dictionaries.
    quint64 heldObjects = 0;
    // XObjects by name, graphics states as "gs name", fonts as "font name: bytes".
    QStringList drawn;
};

// pieceSize must be positive; with 0 the loop never advances on non-empty content.
Scan scanned(const QByteArray& content, qsizetype pieceSize)
{
    Scan scan;
    // Records each resource in the order reported and returns 0, so resources add nothing to the
    // cost.
    ContentScanner scanner([&scan](ContentScanner::Resource resource, const std::string& name,
                                   quint64 amount) -> quint64 {
        const QString shown = QString::fromStdString(name);
        switch (resource) {
        case ContentScanner::Resource::XObject:
            scan.drawn.append(shown);
            break;
        case ContentScanner::Resource::GraphicsState:
            scan.drawn.append(QStringLiteral("gs ") + shown);
            break;
        case ContentScanner::Resource::Font:
            scan.drawn.append(QStringLiteral("font %1: %2").arg(shown).arg(amount));
            break;
        }
        return 0;
    });
    // The last piece may be shorter than pieceSize; with pieces of one byte every token and string
    // is split.
    for (qsizetype from = 0; from < content.size(); from += pieceSize) {
        const QByteArray piece = content.mid(from, pieceSize);
        scanner.scan(piece.constData(), std::size_t(piece.size()));
    }
    scanner.finish();
    const ContentCost cost = scanner.cost();
    // operations includes the content size divided by bytesPerOperation; taking that same share
    // out leaves the operator count.
    scan.operators = cost.operations - quint64(content.size()) / ContentCost::bytesPerOperation;
    scan.shownBytes = cost.shownBytes;
    scan.heldObjects = cost.heldObjects;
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
    void holdsTheObjectsOfOperands_data();
    void holdsTheObjectsOfOperands();
};

void TestContentScanner::countsAsPopplerReads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("operators");
    QTest::addColumn<int>("shownBytes");
    QTest::addColumn<QStringList>("drawn");

    // q, cm, g, re, f and Q make six operators; the numbers are their operands.
    QTest::newRow("operators and operands")
        << QByteArray("q 1 0 0 1 72 72 cm 0.5 g 0 0 10 10 re f Q") << 6 << 0 << QStringList();
    // true, false, null and the array's contents are operands, so d is the only operator.
    QTest::newRow("keywords that are operands")
        << QByteArray("true false null [1 -2 +.5] d") << 1 << 0 << QStringList();
    // BT, Tf, Td, Tj and ET make five operators; the five bytes of the string are shown in F1, the
    // font Tf set.
    QTest::newRow("a shown string") << QByteArray("BT /F1 12 Tf 72 700 Td (Hello) Tj ET") << 5 << 5
                                    << QStringList {QStringLiteral("font F1: 5")};
    // Only the array's strings are shown, 2 + 3 + 5 bytes (ten hexadecimal digits make five); the
    // numbers are not, and with no Tf the font name is empty.
    QTest::newRow("strings of a TJ array") << QByteArray("BT [(He) -20 (llo) 5 <776f726c64>] TJ ET")
                                           << 3 << 10 << QStringList {QStringLiteral("font : 10")};
    // ' and " each show their last string, 2 and 3 bytes, each reported as its own use; the string
    // before Tz is an operand only.
    QTest::newRow("strings with ' and \"")
        << QByteArray("(ab)' 1 2 (cde)\" (unshown) Tz") << 3 << 5
        << QStringList {QStringLiteral("font : 2"), QStringLiteral("font : 3")};
    // Shown bytes: a, the escaped ), b, the balanced (c), d, octal \101 as one byte, octal \012
    // then 3 since octal stops at three digits, and x after a backslash-newline that adds nothing:
    // 11.
    QTest::newRow("escapes and nested parentheses")
        << QByteArray("(a\\)b(c)d\\101\\0123\\\nx) Tj") << 1 << 11
        << QStringList {QStringLiteral("font : 11")};
    // Five hexadecimal digits; the odd last one still makes a whole byte, so 3.
    QTest::newRow("odd hexadecimal digits")
        << QByteArray("<48 65 6> Tj") << 1 << 3 << QStringList {QStringLiteral("font : 3")};
    // Tf, q, Tf, Tj, Q, Tj, Q, Tj make eight operators; the first Q brings back A, and the second,
    // with no q left, keeps it.
    QTest::newRow("the font restored with the graphics state")
        << QByteArray("/A 1 Tf q /B 1 Tf (b) Tj Q (aa) Tj Q (a) Tj") << 8 << 4
        << QStringList {QStringLiteral("font B: 1"), QStringLiteral("font A: 2"),
                        QStringLiteral("font A: 1")};
    // gs, re and f make three operators, and the graphics state is reported by name.
    QTest::newRow("a graphics state by name")
        << QByteArray("/GS1 gs 0 0 1 1 re f") << 3 << 0 << QStringList {QStringLiteral("gs GS1")};
    // Inside the array and the dictionary, Do, Tj, Q and the nested Do are operands, so only TJ
    // and BDC run, and only (a) is shown.
    QTest::newRow("keywords inside arrays and dictionaries are operands")
        << QByteArray("[1 /X Do (a) Tj] TJ << /K Q /L [Do] >> BDC") << 2 << 1
        << QStringList {QStringLiteral("font : 1")};
    // Each % runs to the end of its line, ended by \n or by \r, leaving q and Q.
    QTest::newRow("a comment") << QByteArray("% 1 2 re f Tj\nq % Q\rQ") << 2 << 0 << QStringList();
    QTest::newRow("dictionaries as operands")
        << QByteArray("/Span << /ActualText (x) /N <</A 1>> >> BDC EMC") << 2 << 0 << QStringList();
    // #20 is one escaped byte in a name, giving the space in "Fm x"; three Do, one q and one Q
    // make five.
    QTest::newRow("XObjects by name")
        << QByteArray("/Im1 Do q /Fm#20x Do Q /Tag Do") << 5 << 0
        << QStringList {QStringLiteral("Im1"), QStringLiteral("Fm x"), QStringLiteral("Tag")};
    // A name of 200 bytes is reported as its first 127.
    QTest::newRow("a name truncated as Poppler does")
        << QByteArray("/" + QByteArray(200, 'n') + " Do") << 1 << 0
        << QStringList {QString(127, QLatin1Char('n'))};
    // Poppler reads the data that the image's size calls for, then looks for the first "EI".
    QTest::newRow("inline image data passed over")
        << QByteArray("q BI /W 2 /H 1 /CS /G /BPC 8 ID xyQ EIq EI Q (ab) Tj") << 6 << 2
        << QStringList {QStringLiteral("font : 2")};
    // Two 8-bit samples of one component call for 2 bytes, xy, with EI right after them; the whole
    // image counts as one operator, then Do.
    QTest::newRow("inline image data that touches its EI")
        << QByteArray("BI /W 2 /H 1 /CS /G /BPC 8 ID xyEI/X Do") << 2 << 0
        << QStringList {QStringLiteral("X")};
    // 4 × 1 samples of three 8-bit components call for 12 bytes, "a EI b EI c ", so the EIs among
    // them are data and the next one ends the image.
    QTest::newRow("inline image data that holds EI")
        << QByteArray("BI /Width 4 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 ID "
                      "a EI b EI c EI /X Do")
        << 2 << 0 << QStringList {QStringLiteral("X")};
    // A 1-bit mask 16 wide and 2 high calls for 4 bytes, "EIEI"; the third EI ends the image.
    QTest::newRow("an inline mask") << QByteArray("BI /IM true /W 16 /H 2 ID EIEIEI/X Do") << 2 << 0
                                    << QStringList {QStringLiteral("X")};
    // An indexed space has one component, so 3 samples call for 3 bytes, "EI ", and the following
    // EI ends the image.
    QTest::newRow("an inline image of an indexed colour space")
        << QByteArray("BI /W 3 /H 1 /BPC 8 /CS [/I /RGB 1 <000000FFFFFF>] ID EI EI/X Do") << 2 << 0
        << QStringList {QStringLiteral("X")};
    // Without a height the data has no known size, so the first EI ends it, and the parentheses,
    // Do and Tj before it are data.
    QTest::newRow("an inline image that Poppler cannot size")
        << QByteArray("BI /W 9 ID \n(( /Do Tj EI\n/X Do") << 2 << 0
        << QStringList {QStringLiteral("X")};
    // The row expects the EI right after the first data byte to be passed over, and the one after
    // the > that closes the hexadecimal data to end the image.
    QTest::newRow("filtered inline image data")
        << QByteArray("BI /W 2 /H 1 /CS /G /BPC 8 /F /AHx ID 4EI142> EI /X Do") << 2 << 0
        << QStringList {QStringLiteral("X")};
}

void TestContentScanner::countsAsPopplerReads()
{
    QFETCH(QByteArray, content);
    QFETCH(int, operators);
    QFETCH(int, shownBytes);
    QFETCH(QStringList, drawn);

    // Whole, byte by byte and three bytes at a time, so a result that depends on where pieces
    // split shows up.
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
    ContentScanner scanner([](ContentScanner::Resource, const std::string& name,
                              quint64) -> quint64 { return name == "A" ? 100 : 7; });
    scanner.scan(content.constData(), std::size_t(content.size()));
    scanner.finish();
    // Three Do operators, plus what the callback returned for each use: 100 for each A and 7 for
    // B, 207, plus the per-byte share.
    QCOMPARE(scanner.cost().operations,
             3 + 207 + quint64(content.size()) / ContentCost::bytesPerOperation);
}

void TestContentScanner::holdsTheObjectsOfOperands_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("held");

    // Numbers and strings directly on the operand stack hold nothing; only objects inside arrays
    // and dictionaries count.
    QTest::newRow("none") << QByteArray("1 0 0 1 2 3 cm (a) Tj") << 0;
    // The first TJ array holds four objects and the second one; the larger, 4, is counted.
    QTest::newRow("a TJ array") << QByteArray("[(a) -20 (b) 5] TJ [1] TJ") << 4;
    // /A, the array, /B and (x) in the dictionary, 1, 2 and the inner array in the array, and 3 in
    // the inner array make 4 + 3 + 1 = 8.
    QTest::newRow("nested") << QByteArray("/S << /A [1 2 [3]] /B (x) >> BDC") << 8;
    // In an array left open, q and Q are operands too, so four objects are held.
    QTest::newRow("never closed") << QByteArray("[ 1 2 q Q ") << 4;
    // The inline image's dictionary holds its four keys and four values, eight objects.
    QTest::newRow("an inline image's dictionary")
        << QByteArray("BI /W 1 /H 1 /CS /G /BPC 8 ID x EI") << 8;
}

// The objects inside an operator's arrays and dictionaries, which Poppler holds until the
// operator runs; the most held for one operator is counted.
void TestContentScanner::holdsTheObjectsOfOperands()
{
    QFETCH(QByteArray, content);
    QFETCH(int, held);

    for (const qsizetype pieceSize : {content.size(), qsizetype(1)}) {
        QCOMPARE(scanned(content, pieceSize).heldObjects, quint64(held));
    }
}

ZELMORA_TEST_MAIN(TestContentScanner)
#include "tst_contentscanner.moc"
