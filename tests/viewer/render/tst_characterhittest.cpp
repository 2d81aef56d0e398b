#include "tests/support/testenvironment.h"
#include "tests/viewer/render/textruns.h"
#include "viewer/render/characterhittest.h"

using namespace zelmora;
using Test::textRun;

namespace {

// Glyphs 10 points wide and high from (100, 100) on, a blank entry moving the next one 30 on.
TextOrder builtOrder(const QString& text)
{
    TextOrder order;
    order.build(textRun(text, QPointF(100, 100), 10, 10, 30), 1);
    return order;
}

QString characterText(const TextOrder& order, int index)
{
    return index < 0 ? QString() : order.characters().at(index).text;
}

} // namespace

class TestCharacterHitTest : public QObject
{
    Q_OBJECT

private slots:
    void exactHit_data();
    void exactHit();
    void tightLines_data();
    void tightLines();
    void nearestCharacter_data();
    void nearestCharacter();
};

void TestCharacterHitTest::exactHit_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QPointF>("pagePoint");
    QTest::addColumn<QString>("text");

    // The reach beside a glyph is 6 item pixels along the line and 8 across it, at every zoom and
    // turn of the page; `scale` item pixels make a point.
    const auto addRows = [](const char* name, const QTransform& transform, qreal scale) {
        const auto row = [&](const char* what, const QPointF& point, const QString& text) {
            QTest::addRow("%s, %s", name, what) << transform << point << text;
        };
        row("on a glyph", QPointF(119, 105), QStringLiteral("b"));
        // "a" reaches 6 pixels into "b": its own box wins.
        row("own box before a grown one", QPointF(110 + 3 / scale, 105), QStringLiteral("b"));
        row("reach along the line", QPointF(170 + 6 / scale, 105), QStringLiteral("d"));
        row("beyond the reach along", QPointF(170 + 6.5 / scale, 105), QString());
        row("reach across the line", QPointF(165, 110 + 8 / scale), QStringLiteral("d"));
        row("beyond the reach across", QPointF(165, 110 + 8.5 / scale), QString());
        row("in a word gap", QPointF(135, 105), QString());
    };
    addRows("unturned", QTransform(), 1);
    addRows("zoomed", QTransform::fromScale(2, 2), 2);
    for (const int quarterTurns : {1, 2, 3}) {
        const QByteArray name = QByteArray::number(90 * quarterTurns) + " degrees";
        addRows(name.constData(), QTransform().rotate(90 * quarterTurns), 1);
    }
    addRows("zoomed and turned", QTransform::fromScale(2, 2).rotate(90), 2);
}

void TestCharacterHitTest::exactHit()
{
    QFETCH(QTransform, transform);
    QFETCH(QPointF, pagePoint);
    QFETCH(QString, text);

    // "a" from x 100 to 110, "b" to 120, a word gap, "c" from 150 to 160, "d" to 170.
    const TextOrder order = builtOrder(QStringLiteral("ab cd"));
    const CharacterHitTest hitTest(order, transform);
    const QPointF point = transform.map(pagePoint);
    QCOMPARE(characterText(order, hitTest.characterIndexAt(point, false)), text);
    QCOMPARE(hitTest.hitsText(point), !text.isEmpty());
}

void TestCharacterHitTest::tightLines_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("text");

    // "ab" from y 100 to 112 over "cd" from 110 to 122, their boxes overlapping by 2; "c" from
    // x 100 to 110, "d" from 114.
    QTest::newRow("centre of a lower glyph") << QPointF(105, 116) << QStringLiteral("c");
    QTest::newRow("overlap nearer the lower centre") << QPointF(105, 111.5) << QStringLiteral("c");
    QTest::newRow("overlap nearer the upper centre") << QPointF(105, 110.5) << QStringLiteral("a");
    // Within the grown boxes of all four: the line holding the point wins, then the nearer box.
    QTest::newRow("between glyphs, nearer the left") << QPointF(111.5, 116) << QStringLiteral("c");
    QTest::newRow("between glyphs, nearer the right") << QPointF(112.5, 116) << QStringLiteral("d");
    QTest::newRow("just past the line's end") << QPointF(125, 116) << QStringLiteral("d");
}

void TestCharacterHitTest::tightLines()
{
    QFETCH(QPointF, point);
    QFETCH(QString, text);

    TextOrder order;
    order.build({Test::boxedCharacter(QStringLiteral("a"), QRectF(100, 100, 10, 12)),
                 Test::boxedCharacter(QStringLiteral("b"), QRectF(110, 100, 10, 12)),
                 Test::boxedCharacter(QStringLiteral("c"), QRectF(100, 110, 10, 12)),
                 Test::boxedCharacter(QStringLiteral("d"), QRectF(114, 110, 10, 12))},
                1);
    QCOMPARE(order.lines().size(), 2);
    QCOMPARE(
        characterText(order, CharacterHitTest(order, QTransform()).characterIndexAt(point, false)),
        text);
}

void TestCharacterHitTest::nearestCharacter_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("text");

    // Below every grown box, still within 9 of the line (up to y 119) and 6 of its ends (from x 94
    // to 136): left of it, over it by the glyphs' centres, right of it.
    QTest::newRow("left of the line") << QPointF(95, 118.5) << QStringLiteral("a");
    QTest::newRow("nearest centre") << QPointF(113, 118.5) << QStringLiteral("b");
    QTest::newRow("right of the line") << QPointF(135, 118.5) << QStringLiteral("c");
    QTest::newRow("too far below") << QPointF(115, 119.5) << QString();
    QTest::newRow("too far left") << QPointF(93, 118.5) << QString();
}

void TestCharacterHitTest::nearestCharacter()
{
    QFETCH(QPointF, point);
    QFETCH(QString, text);

    // "a" from x 100 to 110, "b" to 120, "c" to 130.
    const TextOrder order = builtOrder(QStringLiteral("abc"));
    const CharacterHitTest hitTest(order, QTransform());
    QCOMPARE(hitTest.characterIndexAt(point, false), -1);
    QCOMPARE(characterText(order, hitTest.characterIndexAt(point, true)), text);
}

ZELMORA_TEST_MAIN(TestCharacterHitTest)
#include "tst_characterhittest.moc"
