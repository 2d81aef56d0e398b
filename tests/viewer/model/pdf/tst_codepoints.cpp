/*
 * Table-driven test of Model::splitCodePoints. Each row gives a string and the list it must split
 * into: a surrogate pair stays one entry, while an unpaired high or low surrogate becomes an entry
 * of its own.
 */
#include "tests/support/testenvironment.h"
#include "viewer/model/pdf/codepoints.h"

using namespace zelmora;

class TestCodePoints : public QObject
{
    Q_OBJECT

private slots:
    void splitCodePoints_data();
    void splitCodePoints();
};

namespace {

const QChar high(0xD835);
const QChar low(0xDC5B);
const QString pair = QString(high) + low;

} // namespace

void TestCodePoints::splitCodePoints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("characters");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("plain") << QStringLiteral("a→") << QStringList {"a", "→"};
    QTest::newRow("pair inside a word") << QStringLiteral("x𝑛y") << QStringList {"x", "𝑛", "y"};
    QTest::newRow("pairs in a row") << pair + pair << QStringList {pair, pair};
    QTest::newRow("high surrogate at the end")
        << QStringLiteral("a") + high << QStringList {"a", high};
    // A high surrogate followed by an ordinary character does not swallow it; it stays alone.
    QTest::newRow("high surrogate before another character")
        << high + QStringLiteral("x") + pair << QStringList {high, "x", pair};
    QTest::newRow("low surrogate alone") << low + QStringLiteral("a") << QStringList {low, "a"};
    QTest::newRow("low before high") << QString(low) + high << QStringList {low, high};
    // The first high has no low after it, so it stands alone, and the second pairs with the low
    // that follows.
    QTest::newRow("two highs, then a low") << QString(high) + pair << QStringList {high, pair};
}

void TestCodePoints::splitCodePoints()
{
    QFETCH(QString, text);
    QFETCH(QStringList, characters);

    QCOMPARE(Model::splitCodePoints(text), characters);
}

ZELMORA_TEST_MAIN(TestCodePoints)

#include "tst_codepoints.moc"
