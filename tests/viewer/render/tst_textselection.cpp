#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/itempainting.h"
#include "tests/viewer/render/textruns.h"
#include "viewer/render/pageitem.h"

#include <QGraphicsScene>
#include <QSignalSpy>

using namespace zelmora;
using Model::TextCharacter;
using Test::blankCharacter;
using Test::boxedCharacter;
using Test::FakePage;
using Test::paintRendered;
using Test::takeChangedAreas;
using Test::textRun;

namespace {

using Characters = QList<TextCharacter>;

RenderParameters parameters(int resolution, qreal scaleFactor, int rotation = 0)
{
    RenderParameters result = defaultRenderParameters();
    result.setResolutionX(resolution);
    result.setResolutionY(resolution);
    result.setScaleFactor(scaleFactor);
    result.setRotation(Rotation(rotation));
    return result;
}

// "abc" in boxes of 10 at (100, 100): the exact hit test alone.
Characters word()
{
    return textRun(QStringLiteral("abc"), QPointF(100, 100), 10, 10);
}

// One column: a short line of height 5 (indices 0 to 4), a long one of height 5 that widens the
// column to x 50 .. 400 (5 to 39), a line of height 20 (40 to 42) and two lines of height 20 at
// the same distance from y 630 (43, 44 and 45, 46).
Characters lines()
{
    return textRun(QStringLiteral("abcde"), QPointF(100, 100), 10, 5)
        + textRun(QString(35, QLatin1Char('l')), QPointF(50, 300), 10, 5)
        + textRun(QStringLiteral("abc"), QPointF(100, 500), 10, 20)
        + textRun(QStringLiteral("de"), QPointF(100, 600), 10, 20)
        + textRun(QStringLiteral("fg"), QPointF(100, 640), 10, 20);
}

// Two columns with a gutter of 20 at x 173 .. 193; the column rectangles reach 179 and 187. In
// reading order "L 1" holds 0 to 2 and "R 1" 9 to 11.
Characters columns()
{
    Characters characters;
    for (int row = 0; row < 3; ++row) {
        const QString number = QString::number(row + 1);
        characters += textRun(QStringLiteral("L ") + number, QPointF(100, 100 + 20 * row), 35);
        characters += textRun(QStringLiteral("R ") + number, QPointF(193, 100 + 20 * row), 35);
    }
    return characters;
}

Characters layout(const QString& name)
{
    if (name == QLatin1String("word")) {
        return word();
    }
    if (name == QLatin1String("lines")) {
        return lines();
    }
    return columns();
}

bool nearColor(const QColor& actual, const QColor& expected)
{
    return qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2
        && qAbs(actual.blue() - expected.blue()) <= 2;
}

} // namespace

class TestTextSelection : public QObject
{
    Q_OBJECT

private slots:
    void selectionRange();
    void characterIndexAt_data();
    void characterIndexAt();
    void selectedText_data();
    void selectedText();
    void painting();
    void orderKeptAcrossRenderParameters();
};

void TestTextSelection::selectionRange()
{
    FakePage page;
    page.setCharacters(word());
    QGraphicsScene scene;
    auto* item = new PageItem(&page, 0);
    scene.addItem(item);
    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    takeChangedAreas(&changed);
    const QList<QRectF> whole {item->boundingRect()};

    item->setTextSelection(7, 3);
    QCOMPARE(item->textSelectionFirst(), 3);
    QCOMPARE(item->textSelectionLast(), 7);
    QVERIFY(item->hasTextSelection());
    QCOMPARE(takeChangedAreas(&changed), whole);
    item->setTextSelection(3, 7);
    QVERIFY(takeChangedAreas(&changed).isEmpty());

    item->clearTextSelection();
    QCOMPARE(item->textSelectionFirst(), -1);
    QCOMPARE(item->textSelectionLast(), -1);
    QCOMPARE(takeChangedAreas(&changed), whole);

    // A negative first index is no selection, and clearing leaves it as it is.
    item->setTextSelection(-1, 4);
    QCOMPARE(item->textSelectionFirst(), -1);
    QCOMPARE(item->textSelectionLast(), 4);
    QVERIFY(!item->hasTextSelection());
    QCOMPARE(takeChangedAreas(&changed), whole);
    item->clearTextSelection();
    QCOMPARE(item->textSelectionLast(), 4);
    QVERIFY(takeChangedAreas(&changed).isEmpty());
    QCOMPARE(item->selectedText(), QString());

    // Setting a selection needs no characters.
    QCOMPARE(page.charactersCallCount(), 0);
}

void TestTextSelection::characterIndexAt_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("nearest");
    QTest::addColumn<int>("index");

    // Boxes grow by 6 to the sides and 8 up and down, edges included.
    QTest::newRow("inside") << "word" << QPointF(105, 105) << false << 0;
    QTest::newRow("5 left") << "word" << QPointF(95, 105) << false << 0;
    QTest::newRow("6 left") << "word" << QPointF(94, 105) << false << 0;
    QTest::newRow("7 left") << "word" << QPointF(93, 105) << false << -1;
    QTest::newRow("8 above") << "word" << QPointF(105, 92) << false << 0;
    QTest::newRow("9 above") << "word" << QPointF(105, 91) << false << -1;
    // "a" reaches 6 into "b", but a point on a glyph picks that glyph.
    QTest::newRow("own box before an earlier grown one")
        << "word" << QPointF(115, 105) << false << 1;
    QTest::newRow("nothing near, nearest") << "word" << QPointF(300, 300) << true << -1;

    QTest::newRow("exact test without nearest") << "lines" << QPointF(200, 113) << false << -1;
    // Height 5: the window reaches 8 below the line; right of the line its last character.
    QTest::newRow("8 below a low line") << "lines" << QPointF(200, 113) << true << 4;
    QTest::newRow("8.5 below a low line") << "lines" << QPointF(200, 113.5) << true << -1;
    QTest::newRow("8 above a low line") << "lines" << QPointF(200, 92) << true << 4;
    QTest::newRow("left of a line in its column") << "lines" << QPointF(80, 112) << true << 0;
    QTest::newRow("left of the column") << "lines" << QPointF(43, 112) << true << -1;
    // Height 20: 18 pixels.
    QTest::newRow("18 below a tall line") << "lines" << QPointF(200, 538) << true << 42;
    QTest::newRow("18.5 below a tall line") << "lines" << QPointF(200, 538.5) << true << -1;
    QTest::newRow("nearest centre in the line") << "lines" << QPointF(123, 532) << true << 42;
    QTest::newRow("tie of centres takes the earlier") << "lines" << QPointF(120, 532) << true << 41;
    QTest::newRow("equal distances keep the earlier line")
        << "lines" << QPointF(112, 630) << true << 44;

    QTest::newRow("gutter nearer the left column") << "columns" << QPointF(182, 105) << true << 2;
    QTest::newRow("gutter nearer the right column") << "columns" << QPointF(184, 105) << true << 9;
    QTest::newRow("gutter middle keeps the earlier line")
        << "columns" << QPointF(183, 105) << true << 2;
}

void TestTextSelection::characterIndexAt()
{
    QFETCH(QString, layout);
    QFETCH(QPointF, point);
    QFETCH(bool, nearest);
    QFETCH(int, index);

    FakePage page;
    page.setCharacters(::layout(layout));
    PageItem item(&page, 0);
    QVERIFY(Test::waitForTextOrder(&item));
    QCOMPARE(item.characterIndexAt(point, nearest), index);
}

void TestTextSelection::selectedText_data()
{
    QTest::addColumn<Characters>("characters");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");

    const auto pair = [](qreal gap) {
        return Characters {boxedCharacter(QStringLiteral("a"), QRectF(0, 0, 5, 10)),
                           boxedCharacter(QStringLiteral("b"), QRectF(5 + gap, 0, 5, 10))};
    };

    QTest::newRow("blank entry") << textRun(QStringLiteral("a b"), {0, 0}) << 0 << 2
                                 << QStringLiteral("a b");
    QTest::newRow("two blanks") << textRun(QStringLiteral("a  b"), {0, 0}) << 0 << 3
                                << QStringLiteral("a b");
    QTest::newRow("gap of 0.35 heights") << pair(3.5) << 0 << 1 << QStringLiteral("ab");
    QTest::newRow("wider gap") << pair(3.6) << 0 << 1 << QStringLiteral("a b");
    QTest::newRow("no space at the ends")
        << textRun(QStringLiteral("a b c"), {0, 0}) << 1 << 3 << QStringLiteral("b");
    QTest::newRow("character without a box left out")
        << Characters {boxedCharacter(QStringLiteral("a"), QRectF(0, 0, 5, 10)),
                       {QStringLiteral("q"), QRectF(), true},
                       boxedCharacter(QStringLiteral("b"), QRectF(5, 0, 5, 10))}
        << 0 << 2 << QStringLiteral("ab");
    QTest::newRow("reversed range")
        << textRun(QStringLiteral("abc"), {0, 0}) << 2 << 1 << QStringLiteral("bc");
    QTest::newRow("range beyond the characters")
        << textRun(QStringLiteral("abc"), {0, 0}) << 1 << 1000 << QStringLiteral("bc");
    QTest::newRow("range wholly outside")
        << textRun(QStringLiteral("abc"), {0, 0}) << 100 << 200 << QString();
    QTest::newRow("no characters") << Characters() << 0 << 5 << QString();

    // Lines of height 10 in one column: more than 18 apart is a new paragraph.
    QTest::newRow("lines 18 apart")
        << textRun(QStringLiteral("ab"), {0, 0}) + textRun(QStringLiteral("cd"), {0, 28}) << 0 << 3
        << QStringLiteral("ab\ncd");
    QTest::newRow("lines 20 apart")
        << textRun(QStringLiteral("ab"), {0, 0}) + textRun(QStringLiteral("cd"), {0, 30}) << 0 << 3
        << QStringLiteral("ab\n\ncd");
    QTest::newRow("part of a line")
        << textRun(QStringLiteral("ab"), {0, 0}) + textRun(QStringLiteral("cd"), {0, 30}) << 1 << 2
        << QStringLiteral("b\n\nc");
    // A header far above the left column, and the columns themselves, differ in column.
    QTest::newRow("columns") << columns() + textRun(QStringLiteral("HH HH HH HH"), {100, 0}, 20)
                             << 0 << 100
                             << QStringLiteral("HH HH HH HH\nL 1\nL 2\nL 3\nR 1\nR 2\nR 3");
}

void TestTextSelection::selectedText()
{
    QFETCH(Characters, characters);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);

    FakePage page;
    page.setCharacters(characters);
    PageItem item(&page, 0);
    item.setTextSelection(from, to);
    QVERIFY(Test::waitForTextOrder(&item));
    QCOMPARE(item.selectedText(), text);
}

void TestTextSelection::painting()
{
    FakePage page;
    page.setCharacters(textRun(QStringLiteral("ab"), {100, 100}, 10)
                       + textRun(QStringLiteral("cd"), {100, 140}, 10));
    PageItem item(&page, 0);
    item.setRenderParameters(parameters(72, 2.0));

    // Without a selection nothing is drawn and the order is not even built.
    QImage image = paintRendered(&item);
    QCOMPARE(image.pixelColor(230, 210), QColor(Qt::white));
    QCOMPARE(page.charactersCallCount(), 0);

    // b and c: one rectangle per line over their boxes, doubled by the zoom, grown by 1.
    item.setTextSelection(1, 2);
    QVERIFY(Test::waitForTextOrder(&item));
    image = paintRendered(&item);
    const QColor selected(179, 201, 242);
    QVERIFY(nearColor(image.pixelColor(230, 210), selected));
    QVERIFY(nearColor(image.pixelColor(219, 199), selected));
    QVERIFY(nearColor(image.pixelColor(240, 220), selected));
    QCOMPARE(image.pixelColor(218, 210), QColor(Qt::white));
    QCOMPARE(image.pixelColor(241, 210), QColor(Qt::white));
    QCOMPARE(image.pixelColor(210, 210), QColor(Qt::white));
    QVERIFY(nearColor(image.pixelColor(210, 290), selected));
    QCOMPARE(image.pixelColor(230, 290), QColor(Qt::white));
    QCOMPARE(image.pixelColor(230, 250), QColor(Qt::white));

    // A range beyond every line paints nothing.
    item.setTextSelection(10, 20);
    image = paintRendered(&item);
    QCOMPARE(image.pixelColor(230, 210), QColor(Qt::white));
    QCOMPARE(image.pixelColor(210, 290), QColor(Qt::white));
}

void TestTextSelection::orderKeptAcrossRenderParameters()
{
    FakePage page;
    page.setCharacters(word());
    QGraphicsScene scene;
    PageItem item(&page, 0);
    scene.addItem(&item);
    item.setTextSelection(1, 2);
    QVERIFY(Test::waitForTextOrder(&item));

    QCOMPARE(item.characterCount(), 3);
    QCOMPARE(item.characterIndexAt(QPointF(128, 105), false), 2);
    QCOMPARE(item.selectedText(), QStringLiteral("bc"));
    QCOMPARE(page.charactersCallCount(), 1);

    // The order lies in page points: zooming, a new pixel ratio and new flags keep it, and the
    // hit test follows the page transform. The largest zoom is bounded by the item's extent, and
    // there the pixel ratio alone changes the transform.
    RenderParameters flagged = parameters(72, 1.0);
    flagged.setDevicePixelRatio(2.0);
    flagged.setFlags(InvertColors);
    RenderParameters sharp = parameters(72, 500.0);
    sharp.setDevicePixelRatio(2.0);
    for (const RenderParameters& changed :
         {flagged, parameters(72, 2.0), parameters(144, 2.0), parameters(72, 500.0), sharp}) {
        item.setRenderParameters(changed);
        const QPointF point = item.pageTransform().map(QPointF(128, 105));
        QCOMPARE(item.characterIndexAt(point, false), 2);
        QCOMPARE(item.selectedText(), QStringLiteral("bc"));
    }
    QVERIFY(item.renderedParameters().scaleFactor() < 400.0);
    QCOMPARE(page.charactersCallCount(), 1);

    // Turning the page keeps the order too, but the selection goes.
    QSignalSpy repainted(&scene, &QGraphicsScene::changed);
    takeChangedAreas(&repainted);
    item.setRenderParameters(parameters(144, 2.0, 1));
    QVERIFY(!item.hasTextSelection());
    QCOMPARE(item.textSelectionFirst(), -1);
    QCOMPARE(item.textSelectionLast(), -1);
    QVERIFY(!takeChangedAreas(&repainted).isEmpty());
    // Turned clockwise: page (128, 105) lies at item (-420, 512).
    QCOMPARE(item.characterIndexAt(QPointF(-420, 512), false), 2);
    QCOMPARE(page.charactersCallCount(), 1);
}

ZELMORA_TEST_MAIN(TestTextSelection)
#include "tst_textselection.moc"
