/*
 * Checks DocumentLayout under stored settings that differ from the defaults. initTestCase writes
 * them to the user's native settings store under the organisation and application both named
 * zelmora. The later functions check that multiple pages mode then puts one page per row, that the
 * prefetch window covers only the current row, and that widths and heights use spacing 2.
 */
#include "tests/support/testenvironment.h"
#include "viewer/documentlayout.h"

#include <memory>

#include <QSettings>

using zelmora::DocumentLayout;

// The layouts read kept settings values, which a process takes from the store only once, so this
// executable stores its values before the first layout exists: page spacing 2, a pages-per-row
// value of 0 (counted as 1) and a negative prefetch distance (counted as 0).
class TestDocumentLayoutSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void multiplePagesWithOnePagePerRow();
    void prefetchRange_data();
    void prefetchRange();
    void availableSize_data();
    void availableSize();
};

void TestDocumentLayoutSettings::initTestCase()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                    QStringLiteral("zelmora"));
    store.setValue(QStringLiteral("documentView/pageSpacing"), 2.0);
    store.setValue(QStringLiteral("documentView/pagesPerRow"), 0);
    store.setValue(QStringLiteral("documentView/prefetchDistance"), -1);
    // sync and the status check make sure the values are written before any layout exists;
    // otherwise the defaults would apply and every later expectation would be wrong.
    store.sync();
    QCOMPARE(store.status(), QSettings::NoError);
}

void TestDocumentLayoutSettings::multiplePagesWithOnePagePerRow()
{
    const std::unique_ptr<DocumentLayout> layout
        = DocumentLayout::fromLayoutMode(zelmora::MultiplePagesMode);

    // With one page per row, each index is a row of its own and navigation steps one page: 5 goes
    // back to 4 and on to 6.
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(layout->leftIndex(index), index);
        QCOMPARE(layout->rightIndex(index, 3), index);
    }
    QCOMPARE(layout->currentPage(5), 5);
    QCOMPARE(layout->previousPage(5), 4);
    QCOMPARE(layout->nextPage(5, 10), 6);
}

void TestDocumentLayoutSettings::prefetchRange_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // With a distance of 0, the window is only the row holding page 5: page 5 alone, or the pair
    // 5-6.
    QTest::newRow("single page") << 0 << 5 << 5;
    QTest::newRow("two pages") << 1 << 5 << 6;
    QTest::newRow("cover page") << 2 << 5 << 6;
    QTest::newRow("multiple pages") << 3 << 5 << 5;
}

void TestDocumentLayoutSettings::prefetchRange()
{
    QFETCH(int, mode);
    QFETCH(int, from);
    QFETCH(int, to);

    const QPair<int, int> range = DocumentLayout::fromLayoutMode(mode)->prefetchRange(5, 10);
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
}

void TestDocumentLayoutSettings::availableSize_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qreal>("width");

    // The widths match (1000 - 6 - (n + 1) * 2) / n: 990 for one page and 494 for two. Multiple
    // pages with one per row get the single page's width.
    QTest::newRow("single page") << 0 << 990.0;
    QTest::newRow("two pages") << 1 << 494.0;
    QTest::newRow("multiple pages") << 3 << 990.0;
}

void TestDocumentLayoutSettings::availableSize()
{
    QFETCH(int, mode);
    QFETCH(qreal, width);

    QCOMPARE(DocumentLayout::fromLayoutMode(mode)->availableWidth(1000), width);
    // 700 less twice the spacing of 2.
    QCOMPARE(DocumentLayout::availableHeight(700), 696.0);
}

ZELMORA_TEST_MAIN(TestDocumentLayoutSettings)

#include "tst_documentlayoutsettings.moc"
