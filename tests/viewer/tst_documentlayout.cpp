/*
 * Checks DocumentLayout's four modes on small fixed inputs. The cases cover which mode an int
 * selects, how pages group into rows, page navigation, the prefetch window, the width and height
 * each page gets, and where arrangeItems puts page items. PageItems builds FakePage-backed items
 * for arrangeItems, and describeRows turns leftIndex and rightIndex into a short string. Expected
 * numbers follow the default settings named on the test class.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "viewer/documentlayout.h"
#include "viewer/render/pageitem.h"

#include <memory>
#include <vector>

#include <QPointF>
#include <QSizeF>

using zelmora::DocumentLayout;
using zelmora::LayoutMode;
using zelmora::Test::FakePage;

namespace {

// One page item per size, in page order; the items go before the pages they show.
class PageItems
{
public:
    explicit PageItems(const QList<QSizeF>& sizes)
    {
        for (const QSizeF& size : sizes) {
            m_pages.push_back(std::make_unique<FakePage>(size));
            m_items.push_back(
                std::make_unique<zelmora::PageItem>(m_pages.back().get(), int(m_items.size())));
            m_list.append(m_items.back().get());
        }
    }

    const QList<zelmora::PageItem*>& list() const { return m_list; }

    QList<QPointF> positions() const
    {
        QList<QPointF> positions;
        for (const zelmora::PageItem* item : m_list) {
            positions.append(item->pos());
        }
        return positions;
    }

private:
    // Declared before m_items, so the items are destroyed first.
    std::vector<std::unique_ptr<FakePage>> m_pages;
    std::vector<std::unique_ptr<zelmora::PageItem>> m_items;
    QList<zelmora::PageItem*> m_list;
};

// The rows as the layout reports them, "0-1 2-3 4" for pairs and a lone last item, so that a
// row boundary that an index misplaces shows as a row of its own.
QString describeRows(const DocumentLayout& layout, int count)
{
    QStringList rows;
    // Every index in a row gives the same text, so only a change from the previous text starts a
    // new row. For mode 1 and count 5, indices 0 and 1 give "0-1", 2 and 3 give "2-3", and 4 gives
    // "4".
    for (int index = 0; index < count; ++index) {
        const int left = layout.leftIndex(index);
        const int right = layout.rightIndex(index, count);
        const QString row
            = left == right ? QString::number(left) : QStringLiteral("%1-%2").arg(left).arg(right);
        if (rows.isEmpty() || rows.last() != row) {
            rows.append(row);
        }
    }
    return rows.join(QLatin1Char(' '));
}

} // namespace

// With no stored settings: page spacing 5, three pages per row, prefetch distance 1.
class TestDocumentLayout : public QObject
{
    Q_OBJECT

private slots:
    void fromLayoutMode_data();
    void fromLayoutMode();
    void rows_data();
    void rows();
    void navigation_data();
    void navigation();
    void prefetchRange_data();
    void prefetchRange();
    void availableWidth_data();
    void availableWidth();
    void availableHeight();
    void dominatesViewport_data();
    void dominatesViewport();
    void arrangeItems_data();
    void arrangeItems();
};

void TestDocumentLayout::fromLayoutMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<LayoutMode>("expected");

    QTest::newRow("single page") << 0 << zelmora::SinglePageMode;
    QTest::newRow("two pages") << 1 << zelmora::TwoPagesMode;
    QTest::newRow("two pages with cover page") << 2 << zelmora::TwoPagesWithCoverPageMode;
    QTest::newRow("multiple pages") << 3 << zelmora::MultiplePagesMode;
    // Values outside 0 to 3, such as 7 and -1, fall back to single page.
    QTest::newRow("beyond the modes") << 7 << zelmora::SinglePageMode;
    QTest::newRow("negative") << -1 << zelmora::SinglePageMode;
}

void TestDocumentLayout::fromLayoutMode()
{
    QFETCH(int, mode);
    QFETCH(LayoutMode, expected);

    const std::unique_ptr<DocumentLayout> layout = DocumentLayout::fromLayoutMode(mode);
    QVERIFY(layout);
    QCOMPARE(layout->layoutMode(), expected);
}

void TestDocumentLayout::rows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    QTest::newRow("single page") << 0 << 3 << "0 1 2";
    QTest::newRow("two pages, odd count") << 1 << 5 << "0-1 2-3 4";
    QTest::newRow("two pages, even count") << 1 << 4 << "0-1 2-3";
    QTest::newRow("two pages, one page") << 1 << 1 << "0";
    QTest::newRow("cover page, odd count") << 2 << 5 << "0 1-2 3-4";
    // The cover stands alone and pairs start at index 1: with 4 pages that gives 0, then 1-2, then
    // a lone 3.
    QTest::newRow("cover page, even count") << 2 << 4 << "0 1-2 3";
    QTest::newRow("cover page, two pages") << 2 << 2 << "0 1";
    QTest::newRow("cover page, one page") << 2 << 1 << "0";
    // Three pages per row by default: 10 pages give three full rows and a lone last page.
    QTest::newRow("multiple pages, short last row") << 3 << 10 << "0-2 3-5 6-8 9";
    QTest::newRow("multiple pages, full rows") << 3 << 6 << "0-2 3-5";
    QTest::newRow("multiple pages, fewer than a row") << 3 << 2 << "0-1";
}

void TestDocumentLayout::rows()
{
    QFETCH(int, mode);
    QFETCH(int, count);
    QFETCH(QString, expected);

    QCOMPARE(describeRows(*DocumentLayout::fromLayoutMode(mode), count), expected);
}

void TestDocumentLayout::navigation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("next");

    // Pages here are numbered from 1; next and previous are clamped to 1 and count, as the first
    // and last rows show.
    QTest::newRow("single page, first") << 0 << 1 << 10 << 1 << 1 << 2;
    QTest::newRow("single page, last") << 0 << 10 << 10 << 10 << 9 << 10;

    QTest::newRow("two pages, first") << 1 << 1 << 5 << 1 << 1 << 3;
    QTest::newRow("two pages, second of the first row") << 1 << 2 << 5 << 2 << 1 << 3;
    // previous goes to the start of the row before: page 4, in row 3-4, gives 1.
    QTest::newRow("two pages, second of a row") << 1 << 4 << 5 << 4 << 1 << 5;
    QTest::newRow("two pages, lone last") << 1 << 5 << 5 << 5 << 3 << 5;

    QTest::newRow("cover page, cover") << 2 << 1 << 10 << 1 << 1 << 2;
    QTest::newRow("cover page, first row after the cover") << 2 << 2 << 10 << 2 << 1 << 4;
    QTest::newRow("cover page, second of the first row") << 2 << 3 << 10 << 3 << 1 << 4;
    // With a cover, rows after it start at even pages: page 4 goes back to 2 and on to 6.
    QTest::newRow("cover page, first of a row") << 2 << 4 << 10 << 4 << 2 << 6;
    QTest::newRow("cover page, second of a row") << 2 << 5 << 10 << 5 << 2 << 6;
    QTest::newRow("cover page, lone last") << 2 << 10 << 10 << 10 << 8 << 10;

    QTest::newRow("multiple pages, first") << 3 << 1 << 10 << 1 << 1 << 4;
    // In multiple pages mode, currentPage goes to the row's first page. previous and next move
    // three pages from the given page, not from the row start: page 2 gives next 5 and page 5
    // gives 4, 2 and 8.
    QTest::newRow("multiple pages, within the first row") << 3 << 2 << 10 << 1 << 1 << 5;
    QTest::newRow("multiple pages, first of a row") << 3 << 4 << 10 << 4 << 1 << 7;
    QTest::newRow("multiple pages, within a row") << 3 << 5 << 10 << 4 << 2 << 8;
    QTest::newRow("multiple pages, last") << 3 << 10 << 10 << 10 << 7 << 10;
}

void TestDocumentLayout::navigation()
{
    QFETCH(int, mode);
    QFETCH(int, page);
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(int, previous);
    QFETCH(int, next);

    const std::unique_ptr<DocumentLayout> layout = DocumentLayout::fromLayoutMode(mode);
    QCOMPARE(layout->currentPage(page), current);
    QCOMPARE(layout->previousPage(page), previous);
    QCOMPARE(layout->nextPage(page, count), next);
}

void TestDocumentLayout::prefetchRange_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    QTest::newRow("single page, first") << 0 << 1 << 10 << 1 << 2;
    QTest::newRow("single page, middle") << 0 << 5 << 10 << 5 << 6;
    // The window is clamped to count: page 10 of 10 gives 10 to 10.
    QTest::newRow("single page, last") << 0 << 10 << 10 << 10 << 10;
    QTest::newRow("two pages, first") << 1 << 1 << 10 << 1 << 4;
    QTest::newRow("two pages, middle") << 1 << 5 << 10 << 4 << 8;
    QTest::newRow("two pages, last") << 1 << 10 << 10 << 9 << 10;
    QTest::newRow("cover page, middle") << 2 << 5 << 10 << 4 << 8;
    QTest::newRow("multiple pages, first") << 3 << 1 << 10 << 1 << 6;
    QTest::newRow("multiple pages, middle") << 3 << 4 << 10 << 4 << 9;
    QTest::newRow("multiple pages, last row") << 3 << 7 << 10 << 7 << 10;
}

void TestDocumentLayout::prefetchRange()
{
    QFETCH(int, mode);
    QFETCH(int, page);
    QFETCH(int, count);
    QFETCH(int, from);
    QFETCH(int, to);

    const QPair<int, int> range = DocumentLayout::fromLayoutMode(mode)->prefetchRange(page, count);
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
}

void TestDocumentLayout::availableWidth_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qreal>("expected");

    // The values match (1000 - 6 - (n + 1) * 5) / n for n pages per row: 984 for one, 489.5 for
    // two and 974 / 3 for three.
    QTest::newRow("single page") << 0 << 984.0;
    QTest::newRow("two pages") << 1 << 489.5;
    QTest::newRow("cover page") << 2 << 489.5;
    QTest::newRow("multiple pages") << 3 << 974.0 / 3.0;
}

void TestDocumentLayout::availableWidth()
{
    QFETCH(int, mode);
    QFETCH(qreal, expected);

    QCOMPARE(DocumentLayout::fromLayoutMode(mode)->availableWidth(1000), expected);
}

void TestDocumentLayout::availableHeight()
{
    // 700 less twice the spacing of 5.
    QCOMPARE(DocumentLayout::availableHeight(700), 690.0);
}

void TestDocumentLayout::dominatesViewport_data()
{
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<QRectF>("page");
    QTest::addColumn<bool>("expected");

    // For a page shorter than the visible area, the boundary in these rows lies half the page's
    // own height, 150, from the visible top. Tops at 100 and -150 pass; tops at 150 and -160 fail.
    const QRectF high(0, 0, 800, 1000);
    QTest::newRow("small page near the top") << high << QRectF(0, 100, 600, 300) << true;
    QTest::newRow("small page too far down") << high << QRectF(0, 200, 600, 300) << false;
    QTest::newRow("small page half a page down") << high << QRectF(0, 150, 600, 300) << false;
    QTest::newRow("small page half above") << high << QRectF(0, -150, 600, 300) << true;
    QTest::newRow("small page mostly above") << high << QRectF(0, -160, 600, 300) << false;

    const QRectF low(0, 0, 800, 600);
    // For a page at least as high as half the 600-high area, the rows pass when 300 of it is
    // visible and fail at 250.
    QTest::newRow("large page, less than half the height")
        << low << QRectF(0, 350, 600, 800) << false;
    QTest::newRow("large page, half the height") << low << QRectF(0, 300, 600, 800) << true;
    QTest::newRow("large page from above") << low << QRectF(0, -500, 600, 800) << true;
    QTest::newRow("page exactly half as high, top at the middle")
        << low << QRectF(0, 300, 600, 300) << true;
    QTest::newRow("page beside the visible area") << low << QRectF(900, 0, 600, 800) << false;
}

void TestDocumentLayout::dominatesViewport()
{
    QFETCH(QRectF, visible);
    QFETCH(QRectF, page);
    QFETCH(bool, expected);

    QCOMPARE(zelmora::dominatesViewport(visible, page), expected);
}

void TestDocumentLayout::arrangeItems_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<QList<QPointF>>("positions");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<qreal>("right");
    QTest::addColumn<qreal>("height");

    const QList<QSizeF> twoSingles {{100, 200}, {300, 100}};
    // Each item is centred on x = 0 at half its width. Rows start at 5 and advance by height plus
    // spacing: 5 + 200 + 5 = 210. The final height is 210 + 100 + 5 = 315, and the edges are 150 +
    // 5 either side.
    const QList<QPointF> centred {{-50, 5}, {-150, 210}};
    QTest::newRow("single page") << 0 << false << twoSingles << centred << -155.0 << 155.0 << 315.0;
    // Right to left leaves single pages as they are.
    QTest::newRow("single page, right to left")
        << 0 << true << twoSingles << centred << -155.0 << 155.0 << 315.0;

    const QList<QSizeF> three {{100, 200}, {100, 300}, {100, 100}};
    // A pair straddles x = 0 with the spacing split, -102.5 and 2.5. The second row starts below
    // the taller item: 5 + 300 + 5 = 310.
    QTest::newRow("two pages") << 1 << false << three
                               << QList<QPointF> {{-102.5, 5}, {2.5, 5}, {-102.5, 310}} << -107.5
                               << 107.5 << 415.0;
    QTest::newRow("two pages, right to left")
        << 1 << true << three << QList<QPointF> {{2.5, 5}, {-102.5, 5}, {2.5, 310}} << -107.5
        << 107.5 << 415.0;
    // The cover takes the left place in a row of its own; the pair 1-2 then starts at 5 + 200 + 5
    // = 210.
    QTest::newRow("cover page") << 2 << false << three
                                << QList<QPointF> {{-102.5, 5}, {-102.5, 210}, {2.5, 210}} << -107.5
                                << 107.5 << 515.0;
    // left keeps its start of 0 because arrangeItems only widens the values passed in, and this
    // lone item lies right of 0.
    QTest::newRow("cover page alone, right to left")
        << 2 << true << QList<QSizeF> {{100, 200}} << QList<QPointF> {{2.5, 5}} << 0.0 << 107.5
        << 210.0;
    // With no items, all three values stay as they were passed in.
    QTest::newRow("two pages, no items")
        << 1 << false << QList<QSizeF>() << QList<QPointF>() << 0.0 << 0.0 << 5.0;

    const QList<QSizeF> squares {{100, 100}, {100, 100}, {100, 100}, {100, 100}};
    // Rows start at x = 5 and step by width plus spacing, 105, so right ends at 215 + 100 + 5 =
    // 320. Right to left mirrors this into negative x.
    QTest::newRow("multiple pages")
        << 3 << false << squares << QList<QPointF> {{5, 5}, {110, 5}, {215, 5}, {5, 110}} << 0.0
        << 320.0 << 215.0;
    QTest::newRow("multiple pages, right to left")
        << 3 << true << squares << QList<QPointF> {{-105, 5}, {-210, 5}, {-315, 5}, {-105, 110}}
        << -320.0 << 0.0 << 215.0;
    // Items sit by their own widths, 5, 110, then 110 + 50 + 5 = 165. The row is as high as its
    // tallest item, so the next row starts at 5 + 300 + 5 = 310.
    QTest::newRow("multiple pages, row height of the tallest")
        << 3 << false << QList<QSizeF> {{100, 100}, {50, 300}, {100, 50}, {80, 20}}
        << QList<QPointF> {{5, 5}, {110, 5}, {165, 5}, {5, 310}} << 0.0 << 270.0 << 335.0;
}

void TestDocumentLayout::arrangeItems()
{
    QFETCH(int, mode);
    QFETCH(bool, rightToLeft);
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(QList<QPointF>, positions);
    QFETCH(qreal, left);
    QFETCH(qreal, right);
    QFETCH(qreal, height);

    const PageItems items(sizes);
    // Starting values that arrangeItems extends: left and right from 0, height from 5, which
    // becomes the first row's top.
    qreal arrangedLeft = 0.0;
    qreal arrangedRight = 0.0;
    qreal arrangedHeight = 5.0;
    DocumentLayout::fromLayoutMode(mode)->arrangeItems(items.list(), rightToLeft, arrangedLeft,
                                                       arrangedRight, arrangedHeight);

    QCOMPARE(items.positions(), positions);
    QCOMPARE(arrangedLeft, left);
    QCOMPARE(arrangedRight, right);
    QCOMPARE(arrangedHeight, height);
}

ZELMORA_TEST_MAIN(TestDocumentLayout)

#include "tst_documentlayout.moc"
