#include "tests/support/testenvironment.h"
#include "tests/viewer/render/textruns.h"
#include "viewer/render/characterhittest.h"
#include "viewer/render/pagetextselection.h"
#include "viewer/render/textorder.h"

#include <algorithm>

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace zelmora;
using Model::TextCharacter;
using Test::blankCharacter;
using Test::boxedCharacter;
using Test::textRun;

// Right-to-left text as a PDF sets it and Poppler gives it: glyphs from the left, a word-gap
// entry after the glyph left of a gap; read back in the order it reads in.
namespace {

using Characters = QList<TextCharacter>;

// Text as it stands on the page from the left when it reads from the right.
QString shown(const QString& text)
{
    QString reversed = text;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

// Glyphs 5 wide and 10 high from topLeft, a gap of 6 (a word gap) where text has a space, and no
// blank entries: the gaps alone part the words.
Characters withoutBlanks(const QString& text, const QPointF& topLeft)
{
    Characters characters = textRun(text, topLeft, 5, 10, 6);
    characters.removeIf([](const TextCharacter& character) { return !character.hasBox(); });
    return characters;
}

TextOrder build(const Characters& characters)
{
    TextOrder order;
    order.build(characters, 1);
    return order;
}

QString selectedText(const TextOrder& order, int first, int last)
{
    PageTextSelection selection;
    selection.select(first, last);
    return selection.text(order);
}

QString allText(const TextOrder& order)
{
    return selectedText(order, 0, int(order.characters().size()) - 1);
}

QString key(const TextCharacter& character)
{
    const QRectF& rect = character.rect;
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(character.text)
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(character.hasRect);
}

} // namespace

class TestReadingDirection : public QObject
{
    Q_OBJECT

private slots:
    void readingOrder_data();
    void readingOrder();
    void keepsEveryCharacterOnce();
    void pointerBesideLine_data();
    void pointerBesideLine();
    void selectionInMixedLine();
    void logTellsDirection();
};

void TestReadingDirection::readingOrder_data()
{
    QTest::addColumn<Characters>("characters");
    QTest::addColumn<QString>("text");

    const QPointF origin(100, 100);
    const QPointF below(100, 120);
    const QString hebrew = QStringLiteral("שלום עולם");
    QTest::newRow("Hebrew words") << textRun(shown(hebrew), origin) << hebrew;
    const QString arabic = QStringLiteral("سلام عليكم");
    QTest::newRow("Arabic words") << textRun(shown(arabic), origin) << arabic;
    QTest::newRow("comma after a Hebrew word")
        << textRun(shown(QStringLiteral("שלום עולם,")), origin) << QStringLiteral("שלום עולם,");

    // A Latin word with a number after it reads as one run from the left.
    const QString mixed = QStringLiteral("שלום world 42 טוב");
    const QString mixedShown = shown(QStringLiteral("טוב")) + QStringLiteral(" world 42 ")
        + shown(QStringLiteral("שלום"));
    QTest::newRow("Latin word and number in Hebrew") << textRun(mixedShown, origin) << mixed;
    QTest::newRow("Hebrew word in Latin text")
        << textRun(QStringLiteral("the word ") + shown(QStringLiteral("שלום"))
                       + QStringLiteral(" means peace"),
                   origin)
        << QStringLiteral("the word שלום means peace");
    // Numbers apart read from the right; a decimal point and a hyphen stay where they stand.
    QTest::newRow("numbers in Hebrew")
        << textRun(QStringLiteral("34 12-") + shown(QStringLiteral("ו")), origin)
        << QStringLiteral("ו-12 34");
    QTest::newRow("decimal number in Hebrew") << textRun(
        shown(QStringLiteral("שקל")) + QStringLiteral(" 3.14 ") + shown(QStringLiteral("מחיר")),
        origin) << QStringLiteral("מחיר 3.14 שקל");

    // "world שלום" holds more Latin letters than Hebrew: it reads as the page does.
    const QString fewerHebrew = QStringLiteral("world ") + shown(QStringLiteral("שלום"));
    QTest::newRow("line of both directions on a Hebrew page")
        << textRun(shown(QStringLiteral("שלום עולם טוב")), origin) + textRun(fewerHebrew, below)
        << QStringLiteral("שלום עולם טוב\nשלום world");
    QTest::newRow("line of both directions on a Latin page")
        << textRun(fewerHebrew, origin) << QStringLiteral("world שלום");
    QTest::newRow("fragments of a Hebrew line read from the right")
        << textRun(shown(QStringLiteral("טוב מאוד")), origin)
            + textRun(shown(hebrew), QPointF(300, 100))
        << hebrew + QStringLiteral("\nטוב מאוד");
    QTest::newRow("Latin line on a Hebrew page")
        << textRun(shown(hebrew), origin) + textRun(QStringLiteral("plain (text): 1, 2"), below)
        << hebrew + QStringLiteral("\nplain (text): 1, 2");

    // Where the directions meet, the glyphs that read one after the other stand apart.
    QTest::newRow("word gaps without blank entries") << withoutBlanks(mixedShown, origin) << mixed;
    QTest::newRow("no gap where the directions meet")
        << withoutBlanks(QStringLiteral("34 12-") + shown(QStringLiteral("ו")), origin)
        << QStringLiteral("ו-12 34");

    // Marks share their letter's box and come after it, as Poppler gives them.
    const QString shin = QStringLiteral("ש");
    const QString shinDot = QString(QChar(0x05C1));
    const QString qamats = QString(QChar(0x05B8));
    const QString holam = QString(QChar(0x05B9));
    QTest::newRow("marks after their letters")
        << Characters {boxedCharacter(QStringLiteral("ם"), QRectF(100, 100, 5, 10)),
                       boxedCharacter(QStringLiteral("ו"), QRectF(105, 100, 5, 10)),
                       boxedCharacter(holam, QRectF(105, 100, 5, 10)),
                       boxedCharacter(QStringLiteral("ל"), QRectF(110, 100, 5, 10)),
                       boxedCharacter(shin, QRectF(115, 100, 5, 10)),
                       boxedCharacter(shinDot, QRectF(115, 100, 5, 10)),
                       boxedCharacter(qamats, QRectF(115, 100, 5, 10))}
        << shin + shinDot + qamats + QStringLiteral("לו") + holam + QStringLiteral("ם");
}

void TestReadingDirection::readingOrder()
{
    QFETCH(Characters, characters);
    QFETCH(QString, text);

    QCOMPARE(allText(build(characters)), text);
}

// Random lines of Hebrew, Arabic, Latin, digits, punctuation and marks, with and without blank
// entries, in one column or two: every character stays exactly once and the ordered lines cover
// the order without a hole.
void TestReadingDirection::keepsEveryCharacterOnce()
{
    const QList<QStringList> alphabets {
        {QStringLiteral("א"), QStringLiteral("ב"), QStringLiteral("ש"), QStringLiteral("ם")},
        {QStringLiteral("س"), QStringLiteral("ل"), QStringLiteral("ا"), QStringLiteral("م")},
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("٣")},
        {QStringLiteral("."), QStringLiteral(","), QStringLiteral("-"), QStringLiteral("%"),
         QStringLiteral("("), QStringLiteral(")"), QString(QChar(0x05B8))},
    };
    QRandomGenerator random(20240613);
    int mixedLines = 0;
    for (int pageNumber = 0; pageNumber < 150; ++pageNumber) {
        Characters characters;
        const bool twoColumns = random.bounded(3) == 0;
        const int rows = 1 + random.bounded(8);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < (twoColumns ? 2 : 1); ++column) {
                qreal x = 20 + 250 * column;
                const int words = 1 + random.bounded(6);
                for (int word = 0; word < words; ++word) {
                    const QStringList& alphabet = alphabets.at(random.bounded(alphabets.size()));
                    const int letters = 1 + random.bounded(5);
                    for (int letter = 0; letter < letters; ++letter) {
                        const QString& text = alphabet.at(random.bounded(alphabet.size()));
                        characters.append(boxedCharacter(text, QRectF(x, 20 * row, 5, 10)));
                        x += 5;
                    }
                    if (random.bounded(3) != 0) {
                        characters.append(blankCharacter());
                    }
                    x += 6;
                }
            }
        }

        const TextOrder order = build(characters);
        QHash<QString, int> counts;
        for (const TextCharacter& character : std::as_const(characters)) {
            ++counts[key(character)];
        }
        QCOMPARE(order.characters().size(), characters.size());
        for (const TextCharacter& character : order.characters()) {
            QVERIFY2(--counts[key(character)] >= 0, qPrintable(key(character)));
        }
        int next = 0;
        for (const OrderedLine& line : order.lines()) {
            QCOMPARE(line.first, next);
            QVERIFY(line.first <= line.last);
            next = line.last + 1;
            mixedLines += line.mixedDirections ? 1 : 0;
        }
        QCOMPARE(next, int(order.characters().size()));
    }
    // The generator must have mixed directions within lines, else the loop proved little.
    QVERIFY(mixedLines > 50);
}

void TestReadingDirection::pointerBesideLine_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("index");

    // "שלום עולם" (nine entries with the word gap) from x 100 to 143, its start at the right and
    // its end at the left; the points lie below it, out of its glyphs' reach.
    QTest::newRow("left of the line: its end") << QPointF(96, 118.5) << 8;
    QTest::newRow("right of the line: its start") << QPointF(147, 118.5) << 0;
    QTest::newRow("under the last word's first letter") << QPointF(117, 118.5) << 5;
}

void TestReadingDirection::pointerBesideLine()
{
    QFETCH(QPointF, point);
    QFETCH(int, index);

    const TextOrder order = build(textRun(shown(QStringLiteral("שלום עולם")), QPointF(100, 100)));
    QCOMPARE(CharacterHitTest(order, QTransform()).characterIndexAt(point, true), index);
}

// From the start of the Hebrew word at the right to the Latin word's first letter at the left:
// the selection reads on in reading order and shows as two pieces, not as one band over the
// number and the rest of the Latin word between them.
void TestReadingDirection::selectionInMixedLine()
{
    const TextOrder order = build(textRun(
        shown(QStringLiteral("טוב")) + QStringLiteral(" world 42 ") + shown(QStringLiteral("שלום")),
        QPointF(100, 100)));
    const CharacterHitTest hitTest(order, QTransform());
    // "שלום" from x 159 to 179, "w" from 118 to 123.
    const int from = hitTest.characterIndexAt(QPointF(177, 105), false);
    const int to = hitTest.characterIndexAt(QPointF(120, 105), false);
    QVERIFY(from >= 0);
    QVERIFY(to >= 0);
    QCOMPARE(selectedText(order, from, to), QStringLiteral("שלום w"));

    PageTextSelection selection;
    selection.select(from, to);
    QCOMPARE(selection.lineRects(order, QTransform::fromScale(2, 2)),
             (QList<QRectF> {QRectF(236, 200, 10, 20), QRectF(318, 200, 40, 20)}));
    selection.select(0, int(order.characters().size()) - 1);
    QCOMPARE(selection.lineRects(order, QTransform()), QList<QRectF> {QRectF(100, 100, 79, 10)});
}

void TestReadingDirection::logTellsDirection()
{
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("order.log"));
    qputenv("KESTROVA_TEXT_ORDER_LOG", QFile::encodeName(path));
    build(textRun(shown(QStringLiteral("טוב")) + QStringLiteral(" world 42 ")
                      + shown(QStringLiteral("שלום")),
                  QPointF(100, 100)));
    qunsetenv("KESTROVA_TEXT_ORDER_LOG");

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString log = QString::fromUtf8(file.readAll());
    // The fragment as it stands, then as it reads.
    QVERIFY2(log.contains(QStringLiteral("text=\"בוט world 42 םולש\"")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("direction=rtl,mixed text=\"שלום world 42 טוב\"")),
             qPrintable(log));
}

ZELMORA_TEST_MAIN(TestReadingDirection)
#include "tst_readingdirection.moc"
