#include "plugins/djvu/pdfwriter/visualorder.h"
#include "tests/support/testenvironment.h"

#include <algorithm>

// The order in which the text layer lays out a run's characters from left to right, which a
// reader such as Poppler turns back into the run's own order by reversing its right-to-left
// stretches.
namespace {

QString reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

} // namespace

class TestVisualOrder : public QObject
{
    Q_OBJECT

private slots:
    void laysOutRightToLeftStretches_data();
    void laysOutRightToLeftStretches();
};

void TestVisualOrder::laysOutRightToLeftStretches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString hebrew = QStringLiteral("שלום");
    const QString arabic = QStringLiteral("سلام");
    const QString year = QStringLiteral("שנת");
    QTest::newRow("Latin") << QStringLiteral("Brisk, 2024.") << QStringLiteral("Brisk, 2024.");
    QTest::newRow("digits") << QStringLiteral("2024") << QStringLiteral("2024");
    QTest::newRow("Hebrew") << hebrew << reversed(hebrew);
    QTest::newRow("Arabic") << arabic << reversed(arabic);
    // Punctuation and brackets take the word's direction; brackets keep their codes, so that
    // reversing gives them back as stored.
    QTest::newRow("Hebrew, comma")
        << hebrew + QLatin1Char(',') << QLatin1Char(',') + reversed(hebrew);
    const QString bracketed = QLatin1Char('(') + hebrew + QLatin1Char(')');
    QTest::newRow("Hebrew in brackets") << bracketed << reversed(bracketed);
    // Numbers read left to right inside right-to-left text, with their separators and signs.
    QTest::newRow("Hebrew, number")
        << year + QStringLiteral("2024") << QStringLiteral("2024") + reversed(year);
    QTest::newRow("Hebrew, number with separators")
        << year + QStringLiteral("1,234.5") << QStringLiteral("1,234.5") + reversed(year);
    QTest::newRow("Hebrew, percentage")
        << year + QStringLiteral("50%") << QStringLiteral("50%") + reversed(year);
    QTest::newRow("Arabic, Arabic-Indic number")
        << arabic + QStringLiteral("٢٠٢٤") << QStringLiteral("٢٠٢٤") + reversed(arabic);
    QTest::newRow("Latin inside Hebrew") << year + QStringLiteral("abc")
            + hebrew << reversed(hebrew) + QStringLiteral("abc") + reversed(year);
    QTest::newRow("Hebrew inside Latin") << QStringLiteral("a") + hebrew
            + QStringLiteral("b") << QStringLiteral("a") + reversed(hebrew) + QStringLiteral("b");
    // Points stay after their letters in the text, so they stand before them when reversed.
    const QString pointed = QStringLiteral("שָׁלוֹם");
    QTest::newRow("Hebrew with points") << pointed << reversed(pointed);
    QTest::newRow("beyond the Basic Multilingual Plane")
        << QString::fromUcs4(U"\U0001D45B") << QString::fromUcs4(U"\U0001D45B");
}

void TestVisualOrder::laysOutRightToLeftStretches()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdU32String(visualOrder(text)), shown);
}

ZELMORA_TEST_MAIN(TestVisualOrder)

#include "tst_visualorder.moc"
