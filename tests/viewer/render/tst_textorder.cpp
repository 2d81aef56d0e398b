/*
 * Tests TextOrder, which rebuilds a page's reading order from its model characters. The result is
 * a reordered character list, lines given as inclusive index ranges into that list with a column
 * each, and one or two column rectangles. Table rows build pages from textRun, boxedCharacter and
 * blankCharacter, and lineTexts and lineColumns render each result as "|"-joined line texts and
 * comma-joined columns, where -1 marks a line spanning both columns. Other slots check the free
 * helpers directly. The last slot builds 400 seeded random pages and checks invariants that must
 * hold on any input.
 */
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/textruns.h"
#include "viewer/render/textorder.h"

#include <QHash>
#include <QRandomGenerator>

using namespace zelmora;
using Model::TextCharacter;
using Test::blankCharacter;
using Test::boxedCharacter;
using Test::textRun;

namespace {

using Characters = QList<TextCharacter>;

// Rows of a page in two columns, 20 apart from y = 0: "L n" from x 0 to 73 and "R n" from x 150
// to 223, each word 35 wide, so that the columns split at x 111.5.
Characters columnRows(int rows)
{
    Characters characters;
    for (int row = 0; row < rows; ++row) {
        const QString number = QString::number(row + 1);
        characters += textRun(QStringLiteral("L ") + number, QPointF(0, 20 * row), 35);
        characters += textRun(QStringLiteral("R ") + number, QPointF(150, 20 * row), 35);
    }
    return characters;
}

// Every case builds with the same second argument, so the expected rows hold only for that value.
TextOrder build(const Characters& characters)
{
    TextOrder order;
    order.build(characters, 1);
    return order;
}

// The ordered text with "|" between ordered lines.
QString lineTexts(const TextOrder& order)
{
    QStringList texts;
    for (const OrderedLine& line : order.lines()) {
        QString text;
        // first and last are inclusive and index order.characters(), not the input list. The two
        // lists differ, because leading blanks are dropped and characters are moved.
        for (int index = line.first; index <= line.last; ++index) {
            text += order.characters().at(index).text;
        }
        texts.append(text);
    }
    return texts.join(QLatin1Char('|'));
}

QString lineColumns(const TextOrder& order)
{
    QStringList columns;
    for (const OrderedLine& line : order.lines()) {
        columns.append(QString::number(line.column));
    }
    return columns.join(QLatin1Char(','));
}

} // namespace

class TestTextOrder : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void columnRectangles();
    void rectanglesInPagePoints();
    void helpers();
    void randomPagesKeepInvariants();
};

void TestTextOrder::order_data()
{
    QTest::addColumn<Characters>("characters");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QString>("columns");

    QTest::newRow("no characters") << Characters() << QString() << QString();
    QTest::newRow("only blanks") << Characters {blankCharacter(), blankCharacter()} << QString()
                                 << QString();
    QTest::newRow("words of a line") << textRun(QStringLiteral("ab cd"), QPointF(0, 0))
                                     << QStringLiteral("ab cd") << QStringLiteral("0");
    QTest::newRow("leading blanks dropped")
        << Characters {blankCharacter(), blankCharacter()} + textRun(QStringLiteral("ab"), {0, 0})
        << QStringLiteral("ab") << QStringLiteral("0");
    // The blank follows x, even though y comes first in the line, so the line reads "yx ".
    QTest::newRow("blank travels with the character before it")
        << Characters {boxedCharacter(QStringLiteral("x"), QRectF(20, 0, 5, 10)), blankCharacter(),
                       boxedCharacter(QStringLiteral("y"), QRectF(0, 0, 5, 10))}
        << QStringLiteral("yx ") << QStringLiteral("0");
    // A character marked as boxed but with an empty rectangle is not dropped. It follows the
    // character before it, x.
    QTest::newRow("flagged character without a box kept")
        << Characters {boxedCharacter(QStringLiteral("x"), QRectF(20, 0, 5, 10)),
                       {QStringLiteral("q"), QRectF(), true},
                       boxedCharacter(QStringLiteral("y"), QRectF(0, 0, 5, 10))}
        << QStringLiteral("yxq") << QStringLiteral("0");

    // Centres 5 and 12 apart by exactly 0.7 of the height.
    QTest::newRow("line joined at 0.7 heights")
        << Characters {boxedCharacter(QStringLiteral("a"), QRectF(10, 0, 5, 10)),
                       boxedCharacter(QStringLiteral("b"), QRectF(0, 7, 5, 10))}
        << QStringLiteral("ba") << QStringLiteral("0");
    // The centres now lie 7.01 apart, just over 0.7 × 10, so b starts a new line.
    QTest::newRow("new line beyond 0.7 heights")
        << Characters {boxedCharacter(QStringLiteral("a"), QRectF(10, 0, 5, 10)),
                       boxedCharacter(QStringLiteral("b"), QRectF(0, 7.01, 5, 10))}
        << QStringLiteral("a|b") << QStringLiteral("0,0");
    // c is 6 below b but 12 below the line's first character.
    QTest::newRow("line measured against its anchor")
        << Characters {boxedCharacter(QStringLiteral("a"), QRectF(20, 0, 5, 10)),
                       boxedCharacter(QStringLiteral("b"), QRectF(0, 6, 5, 10)),
                       boxedCharacter(QStringLiteral("c"), QRectF(10, 12, 5, 10))}
        << QStringLiteral("ba|c") << QStringLiteral("0,0");

    // Gaps 1, 1, 1 and 12: the median gap is 1, so the threshold is 1.2 heights, 12.
    const auto gapped = [](const QList<qreal>& gaps) {
        Characters characters;
        qreal x = 0;
        for (int index = 0; index <= gaps.size(); ++index) {
            characters.append(boxedCharacter(QString(QChar(u'a' + index)), QRectF(x, 0, 5, 10)));
            x += 5 + gaps.value(index);
        }
        return characters;
    };
    QTest::newRow("gap equal to the threshold kept")
        << gapped({1, 1, 1, 12}) << QStringLiteral("abcde") << QStringLiteral("0");
    // 12.5 exceeds the threshold of 12, so the line is cut between d and e.
    QTest::newRow("gap above the threshold cuts")
        << gapped({1, 1, 1, 12.5}) << QStringLiteral("abcd|e") << QStringLiteral("0,0");
    QTest::newRow("gaps up to 0.5 not in the median")
        << gapped({0.5, 0.5, 0.5, 5, 13}) << QStringLiteral("abcdef") << QStringLiteral("0");
    QTest::newRow("single gap never cuts")
        << gapped({20}) << QStringLiteral("ab") << QStringLiteral("0");
    QTest::newRow("upper median of two gaps")
        << gapped({2, 15}) << QStringLiteral("abc") << QStringLiteral("0");

    // Two rows are too little evidence for a split, so the lines alternate sides in order of y.
    QTest::newRow("two splits stay one column")
        << columnRows(2) << QStringLiteral("L 1|R 1|L 2|R 2") << QStringLiteral("0,0,0,0");
    // With three rows the page splits: the left column is read top to bottom, then the right.
    QTest::newRow("three splits make two columns")
        << columnRows(3) << QStringLiteral("L 1|L 2|L 3|R 1|R 2|R 3")
        << QStringLiteral("0,0,0,1,1,1");

    Characters narrow;
    for (int row = 0; row < 3; ++row) {
        narrow += textRun(QStringLiteral("L 1"), QPointF(0, 20 * row), 35);
        narrow += textRun(QStringLiteral("R 1"), QPointF(150, 20 * row), 10);
    }
    // The right-hand words are only 10 wide, and such narrow fragments give no evidence for a
    // split.
    QTest::newRow("narrow fragment no evidence")
        << narrow << QStringLiteral("L 1|R 1|L 1|R 1|L 1|R 1") << QStringLiteral("0,0,0,0,0,0");

    // Header and footer cross the split more than two median heights outside the columns.
    QTest::newRow("header and footer")
        << textRun(QStringLiteral("FF FF FF"), QPointF(0, 80), 20) + columnRows(3)
            + textRun(QStringLiteral("HH HH HH"), QPointF(0, -30), 20)
        << QStringLiteral("HH HH HH|L 1|L 2|L 3|R 1|R 2|R 3|FF FF FF")
        << QStringLiteral("-1,0,0,0,1,1,1,-1");
    // The crossing line is cut at its word gap. "abcd " ends the left column and "efgh" ends the
    // right, since at y 60 both lie below the rows.
    QTest::newRow("crossing line in the columns split")
        << columnRows(3) + textRun(QStringLiteral("abcd efgh"), QPointF(40, 60), 20)
        << QStringLiteral("L 1|L 2|L 3|abcd |R 1|R 2|R 3|efgh")
        << QStringLiteral("0,0,0,0,1,1,1,1");
    // w runs from x 100 to 120, across the split at 111.5, so it spans both columns with column -1
    // and is placed after them.
    QTest::newRow("crossing fragment on one side spans")
        << columnRows(3) + Characters {boxedCharacter(QStringLiteral("w"), QRectF(100, 10, 20, 10))}
        << QStringLiteral("L 1|L 2|L 3|R 1|R 2|R 3|w") << QStringLiteral("0,0,0,1,1,1,-1");
    // A zero-width z whose centre equals the split goes right. It falls between R 1 and R 2 by its
    // y of 10.
    QTest::newRow("fragment centred on the split goes right")
        << columnRows(3)
            + Characters {boxedCharacter(QStringLiteral("z"), QRectF(111.5, 10, 0, 10))}
        << QStringLiteral("L 1|L 2|L 3|R 1|z|R 2|R 3") << QStringLiteral("0,0,0,1,1,1,1");
    // a (91.5 to 101.5) and b (111.5 to 131.5) are 10 apart, so they are separate words and each
    // goes to the side of its own centre.
    QTest::newRow("character centred on the split goes right")
        << columnRows(3)
            + Characters {boxedCharacter(QStringLiteral("a"), QRectF(91.5, 10, 10, 10)),
                          boxedCharacter(QStringLiteral("b"), QRectF(111.5, 10, 20, 10))}
        << QStringLiteral("L 1|a|L 2|L 3|R 1|b|R 2|R 3") << QStringLiteral("0,0,0,0,1,1,1,1");
    // A word is not cut at the split: it goes whole to the side of its centre, and a line that
    // runs only a little past the split stays in its column.
    QTest::newRow("word crossing the split stays whole")
        << columnRows(3)
            + Characters {boxedCharacter(QStringLiteral("a"), QRectF(91.5, 10, 10, 10)),
                          boxedCharacter(QStringLiteral("b"), QRectF(101.5, 10, 20, 10))}
        << QStringLiteral("L 1|ab|L 2|L 3|R 1|R 2|R 3") << QStringLiteral("0,0,0,0,1,1,1");
    QTest::newRow("line running into the gutter stays in its column")
        << columnRows(3) + textRun(QStringLiteral("f(x),"), QPointF(0, 10), 23)
        << QStringLiteral("L 1|f(x),|L 2|L 3|R 1|R 2|R 3") << QStringLiteral("0,0,0,0,1,1,1");
    QTest::newRow("fragment reaching far past the split spans")
        << columnRows(3) + textRun(QStringLiteral("ww"), QPointF(90, 10), 20)
        << QStringLiteral("L 1|L 2|L 3|R 1|R 2|R 3|ww") << QStringLiteral("0,0,0,1,1,1,-1");

    // Every row is one fragment, as on a contents page whose titles and page numbers lie far
    // apart: no pair of fragments gives evidence, but the gap free of text down the rows shows
    // the columns.
    Characters contents;
    for (int row = 0; row < 4; ++row) {
        const QString number = QString::number(row + 1);
        contents += textRun(QStringLiteral("Lxx ") + number, QPointF(0, 20 * row), 20, 10, 40);
        contents += textRun(QStringLiteral("Rxx ") + number, QPointF(170, 20 * row), 20, 10, 40);
    }
    QTest::newRow("a gutter down the rows makes two columns")
        << contents << QStringLiteral("Lxx 1|Lxx 2|Lxx 3|Lxx 4|Rxx 1|Rxx 2|Rxx 3|Rxx 4")
        << QStringLiteral("0,0,0,0,1,1,1,1");
    // Each row holds "Lxx n" and "Rxx n", 5 characters each, so the first 2 × 10 characters are
    // two rows. Both fragments of a row then join into one line.
    QTest::newRow("a gutter over two rows is not enough")
        << contents.mid(0, 2 * 10) << QStringLiteral("Lxx 1Rxx 1|Lxx 2Rxx 2")
        << QStringLiteral("0,0");

    // A raised initial is grouped with the other column's line first; it joins its own word.
    Characters raised = columnRows(3);
    raised += Characters {boxedCharacter(QStringLiteral("A"), QRectF(0, 63, 8, 10))};
    raised += textRun(QStringLiteral("LPHA"), QPointF(8, 68), 8);
    raised += textRun(QStringLiteral("R 4"), QPointF(150, 60), 35);
    QTest::newRow("raised initial joins its word")
        << raised << QStringLiteral("L 1|L 2|L 3|ALPHA|R 1|R 2|R 3|R 4")
        << QStringLiteral("0,0,0,0,1,1,1,1");
    QTest::newRow("superscript grouped with the line above joins its own")
        << textRun(QStringLiteral("above the line"), QPointF(0, 0))
            + textRun(QStringLiteral("x"), QPointF(0, 11))
            + Characters {boxedCharacter(QStringLiteral("2"), QRectF(5, 8, 4, 7))}
            + textRun(QStringLiteral("y"), QPointF(11, 11))
        << QStringLiteral("above the line|x2y") << QStringLiteral("0,0");
    // A raised "2" opens the line, so the subscript "ij" under "x" lies too far from it and is
    // grouped apart; its letters, overlapping each other fully, join "x" together.
    QTest::newRow("subscript of two letters joins its base")
        << Characters {boxedCharacter(QStringLiteral("2"), QRectF(0, -2, 4, 6))}
            + textRun(QStringLiteral("ab x"), QPointF(4, 0))
            + Characters {boxedCharacter(QStringLiteral("i"), QRectF(22, 6.5, 3, 6)),
                          boxedCharacter(QStringLiteral("j"), QRectF(25, 6.5, 3, 6))}
            + textRun(QStringLiteral(" cd"), QPointF(28, 0))
        << QStringLiteral("2ab xij cd") << QStringLiteral("0");
}

void TestTextOrder::order()
{
    QFETCH(Characters, characters);
    QFETCH(QString, texts);
    QFETCH(QString, columns);

    const TextOrder order = build(characters);
    // build leaves the order valid even for empty input. Only clear() makes it invalid, as checked
    // below.
    QVERIFY(order.isValid());
    QCOMPARE(lineTexts(order), texts);
    QCOMPARE(lineColumns(order), columns);
}

void TestTextOrder::columnRectangles()
{
    // Two columns: each the union of its fragments, widened by 6 on both sides; the spanning
    // header counts for neither.
    TextOrder order = build(columnRows(3) + textRun(QStringLiteral("HH HH HH"), {0, -30}, 20));
    // The left fragments span x 0 to 73 and y 0 to 50. Widened by 6 they give x -6, width 85. The
    // right fragments start at 150, giving 144.
    QCOMPARE(order.columnRects(), (QList<QRectF> {QRectF(-6, 0, 85, 50), QRectF(144, 0, 85, 50)}));

    // One column: the text rect itself; a word gap entry adds nothing to it.
    order.build(textRun(QStringLiteral("ab cd"), {10, 20}), 1);
    QCOMPARE(order.columnRects(), QList<QRectF> {QRectF(10, 20, 23, 10)});

    order.build({}, 1);
    QVERIFY(order.isValid());
    QVERIFY(order.columnRects().isEmpty());
    QVERIFY(order.lines().isEmpty());

    order.clear();
    QVERIFY(!order.isValid());
}

void TestTextOrder::rectanglesInPagePoints()
{
    // A box given upside down counts normalised; the character keeps the model's record.
    const TextOrder order = build({boxedCharacter(QStringLiteral("a"), QRectF(15, 30, -5, -10)),
                                   boxedCharacter(QStringLiteral("b"), QRectF(15, 20, 5, 10))});
    QCOMPARE(order.lines().size(), 1);
    QCOMPARE(order.lines().first().rect, QRectF(10, 20, 10, 10));
    QCOMPARE(order.columnRects(), QList<QRectF> {QRectF(10, 20, 10, 10)});
    QCOMPARE(order.characters().first().rect, QRectF(15, 30, -5, -10));
}

void TestTextOrder::helpers()
{
    const auto record = [](const QRectF& itemRect, bool hasRect = true) {
        return TextOrderCharacter {QStringLiteral("x"), itemRect, hasRect, itemRect, 0};
    };

    // Upper median, of boxed characters only.
    QCOMPARE(medianCharacterHeight({}), 0.0);
    QCOMPARE(medianCharacterHeight({record(QRectF(0, 0, 1, 50), false)}), 0.0);
    QCOMPARE(medianCharacterHeight({record(QRectF(0, 0, 1, 4)), record(QRectF(0, 0, 1, 8)),
                                    record(QRectF(0, 0, 1, 50), false)}),
             8.0);

    // The tallest character counts even when it only borrows its box.
    QCOMPARE(
        fragmentGapThreshold({record(QRectF(0, 0, 5, 10)), record(QRectF(0, 0, 5, 20), false)}),
        24.0);

    VisualFragment fragment;
    fragment.characters = {record(QRectF(0, 0, 5, 10)), record(QRectF(5, 0, 5, 10), false),
                           record(QRectF(20, 0, 5, 10)), record(QRectF(40, 0, 5, 10))};
    fragment.line = 3;
    // The united rectangle runs from the first box at x 0 to the last, which ends at 45.
    QCOMPARE(unitedCharacterRect(fragment, 0, 3), QRectF(0, 0, 45, 10));
    // A range holding only the unboxed character gives an empty rectangle, and so does a range
    // whose first index lies past its last.
    QCOMPARE(unitedCharacterRect(fragment, 1, 1), QRectF());
    QCOMPARE(unitedCharacterRect(fragment, 2, 1), QRectF());

    // Left when the split lies right of the centre; a run of one side yields one fragment.
    const QList<VisualFragment> runs = splitFragmentAtColumn(fragment, 22.5);
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0).characters.size(), 2);
    QCOMPARE(runs.at(0).rect, QRectF(0, 0, 5, 10));
    QCOMPARE(runs.at(0).column, 0);
    QCOMPARE(runs.at(1).rect, QRectF(20, 0, 25, 10));
    QCOMPARE(runs.at(1).column, 1);
    QCOMPARE(runs.at(1).line, 3);
    QVERIFY(!runs.at(1).spanning);
    // At 100 every centre lies left of the split, so the fragment stays whole.
    QCOMPARE(splitFragmentAtColumn(fragment, 100).size(), 1);
}

void TestTextOrder::randomPagesKeepInvariants()
{
    // The fixed seed makes every run build the same pages, so a failure can be reproduced.
    QRandomGenerator random(20240611);
    int twoColumnPages = 0;
    int spanningLines = 0;

    for (int pageNumber = 0; pageNumber < 400; ++pageNumber) {
        Characters characters;
        // Each character's text is its index in the input, which lets the checks map an ordered
        // character back to its source.
        const auto add = [&](const QRectF& rect, bool hasRect) {
            // Unique texts, so that every model character can be found again.
            characters.append({QString::number(characters.size()), rect, hasRect});
        };
        const auto addWithNoise = [&](const QRectF& rect) {
            // About 8% of characters have no box, 2% are marked boxed with an empty rectangle, 2%
            // have a rectangle but are marked unboxed, and the rest are normal.
            const int kind = random.bounded(100);
            if (kind < 8) {
                add(QRectF(), false);
            } else if (kind < 10) {
                add(QRectF(), true);
            } else if (kind < 12) {
                add(rect, false);
            } else {
                add(rect, true);
            }
        };

        // Even pages scatter up to 159 characters at random, with a zero width or height one time
        // in four. Odd pages build two jittered columns of words.
        if (pageNumber % 2 == 0) {
            const int count = random.bounded(160);
            for (int index = 0; index < count; ++index) {
                addWithNoise(QRectF(random.bounded(600.0), random.bounded(800.0),
                                    random.bounded(4) == 0 ? 0.0 : random.bounded(12.0),
                                    random.bounded(4) == 0 ? 0.0 : random.bounded(14.0)));
            }
        } else {
            // Columns of words with jitter, now and then a line across both.
            const qreal height = 8 + random.bounded(5.0);
            const qreal columnWidth = 150 + random.bounded(100.0);
            const qreal gutter = 15 + random.bounded(50.0);
            const int rows = 2 + random.bounded(25);
            for (int row = 0; row < rows; ++row) {
                const qreal y = 40 + row * height * 1.3 + random.bounded(1.0);
                const bool across = random.bounded(8) == 0;
                for (int column = 0; column < (across ? 1 : 2); ++column) {
                    // A row across covers both column widths plus the gutter.
                    const qreal right = across ? 2 * columnWidth + gutter : columnWidth;
                    qreal x = 30 + column * (columnWidth + gutter);
                    const qreal end = x + right;
                    while (x < end) {
                        const int letters = 1 + random.bounded(8);
                        for (int letter = 0; letter < letters && x < end; ++letter) {
                            addWithNoise(QRectF(x, y + random.bounded(0.5), 0.55 * height, height));
                            x += 0.55 * height;
                        }
                        // An unboxed character ends each word, standing for the word's blank.
                        add(QRectF(), false);
                        x += 0.3 * height;
                    }
                }
            }
        }

        const TextOrder order = build(characters);

        // Leading characters without a usable box are dropped, as the "leading blanks dropped" row
        // shows. QRectF::isNull is true only when both width and height are zero, so a box with
        // zero width but some height still counts.
        qsizetype firstBoxed = 0;
        while (
            firstBoxed < characters.size()
            && !(characters.at(firstBoxed).hasRect && !characters.at(firstBoxed).rect.isNull())) {
            ++firstBoxed;
        }
        const QList<TextCharacter>& ordered = order.characters();
        // Every character from the first boxed one onward must survive, and none may be added.
        QCOMPARE(ordered.size(), characters.size() - firstBoxed);
        QHash<QString, int> seen;
        for (const TextCharacter& character : ordered) {
            const int source = character.text.toInt();
            QVERIFY(source >= firstBoxed);
            // Each source character appears exactly once, with its rectangle and flag untouched.
            QCOMPARE(++seen[character.text], 1);
            QCOMPARE(character.rect, characters.at(source).rect);
            QCOMPARE(character.hasRect, characters.at(source).hasRect);
        }

        // The lines must tile the ordered characters in sequence, with no gaps or overlaps, ending
        // at the last character.
        int next = 0;
        for (const OrderedLine& line : order.lines()) {
            QCOMPARE(line.first, next);
            QVERIFY(line.first <= line.last);
            next = line.last + 1;
            // A one-column page puts every line in column 0. Otherwise there are exactly two
            // column rectangles, and lines take 0, 1 or -1.
            if (order.columnRects().size() == 1) {
                QCOMPARE(line.column, 0);
            } else {
                QCOMPARE(order.columnRects().size(), 2);
                QVERIFY(line.column >= -1 && line.column <= 1);
                spanningLines += line.column == -1;
            }
        }
        QCOMPARE(next, int(ordered.size()));
        // There are column rectangles if and only if there is ordered text.
        QCOMPARE(order.columnRects().isEmpty(), ordered.isEmpty());
        twoColumnPages += order.columnRects().size() == 2;
    }

    // The generator must have reached the two-column rules, else the loop proved little.
    QVERIFY(twoColumnPages > 20);
    // At least one spanning line must appear, so that the -1 branch is exercised too.
    QVERIFY(spanningLines > 0);
}

ZELMORA_TEST_MAIN(TestTextOrder)
#include "tst_textorder.moc"
