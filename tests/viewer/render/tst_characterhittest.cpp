#include "tests/support/testenvironment.h"
#include "tests/viewer/render/textruns.h"
#include "viewer/render/characterhittest.h"

using namespace zelmora;
using Test::textRun;

namespace {

// Glyphs 10 points wide and high from (100, 100) on, a blank entry moving the next one 30 on.
TextOrder builtOrder(const QString& text, const QTransform& transform = QTransform())
{
    TextOrder order;
    order.build(textRun(text, QPointF(100, 100), 10, 10, 30), transform, 1);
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
    void nearestCharacter_data();
    void nearestCharacter();
};

void TestCharacterHitTest::exactHit_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QPointF>("pagePoint");
    QTest::addColumn<QString>("text");

    const QTransform identity;
    const QTransform zoomed = QTransform::fromScale(2, 2);
    const QTransform turned = QTransform().rotate(90);

    // Where grown boxes overlap the earlier glyph wins, so the points lie beyond 6 points right
    // of "a" (8 below it once turned).
    QTest::newRow("on a glyph") << identity << QPointF(119, 105) << QStringLiteral("b");
    QTest::newRow("6 beyond a glyph's edge")
        << identity << QPointF(176, 105) << QStringLiteral("d");
    QTest::newRow("7 beyond a glyph's edge") << identity << QPointF(177, 105) << QString();
    QTest::newRow("in a word gap") << identity << QPointF(135, 105) << QString();
    QTest::newRow("zoomed") << zoomed << QPointF(119, 105) << QStringLiteral("b");
    // The margin is in item pixels: 3 points at twice the size.
    QTest::newRow("zoomed, within the margin")
        << zoomed << QPointF(173, 105) << QStringLiteral("d");
    QTest::newRow("zoomed, beyond the margin") << zoomed << QPointF(173.5, 105) << QString();
    QTest::newRow("turned") << turned << QPointF(119, 105) << QStringLiteral("b");
}

void TestCharacterHitTest::exactHit()
{
    QFETCH(QTransform, transform);
    QFETCH(QPointF, pagePoint);
    QFETCH(QString, text);

    // "a" from x 100 to 110, "b" to 120, a word gap, "c" from 150 to 160, "d" to 170.
    const TextOrder order = builtOrder(QStringLiteral("ab cd"), transform);
    const CharacterHitTest hitTest(order, transform);
    const QPointF point = transform.map(pagePoint);
    QCOMPARE(characterText(order, hitTest.characterIndexAt(point, false)), text);
    QCOMPARE(hitTest.hitsText(point), !text.isEmpty());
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
