#include "common/workpool.h"
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/textruns.h"
#include "viewer/documenttextselection.h"
#include "viewer/render/pageitem.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QScopeGuard>
#include <QThreadPool>

using namespace zelmora;
using Test::FakePage;
using Test::textRun;

namespace {

// Pages stand one below the other, this far apart in the scene.
constexpr qreal pageDistance = 1000.0;
constexpr int lineLength = 6;

// A character and the page it is on, both as the selection numbers them.
struct Place
{
    int page = 0;
    int character = -1;
};

// A scene position on a character: every page with text has one line of lineLength characters,
// 10 points wide, from (100, 100), and page items map points one to one. The hit test grows each
// box by 6 to the sides and lets the earlier box win, so the point lies in the right part of the
// box.
QPointF pointOn(const Place& place)
{
    return QPointF(108.0 + 10.0 * place.character, 105.0 + pageDistance * (place.page - 1));
}

// Page items over pages with one line of text each, except the pages named empty, which have no
// characters. The selection works over their list. Every item's reading order is built first,
// unless told otherwise.
class Pages
{
public:
    explicit Pages(int count, const QList<int>& emptyPages = {}, bool buildOrders = true)
    {
        for (int index = 0; index < count; ++index) {
            auto page = std::make_unique<FakePage>();
            if (!emptyPages.contains(index + 1)) {
                const QString text = QString(lineLength, QLatin1Char('a' + index));
                page->setCharacters(textRun(text, QPointF(100, 100), 10, 10));
            }
            auto item = std::make_unique<PageItem>(page.get(), index);
            item->setPos(0.0, pageDistance * index);
            m_items.append(item.get());
            m_pages.push_back(std::move(page));
            m_ownedItems.push_back(std::move(item));
        }
        // Each test's checks of the ranges fail should an order not come.
        if (buildOrders) {
            for (PageItem* item : std::as_const(m_items)) {
                Test::waitForTextOrder(item);
            }
        }
    }

    // Whether the orders of these pages have been built.
    bool buildOrders(const QList<int>& pages) const
    {
        return std::all_of(pages.cbegin(), pages.cend(),
                           [this](int page) { return Test::waitForTextOrder(item(page)); });
    }

    const QList<PageItem*>& items() const { return m_items; }
    PageItem* item(int page) const { return m_items.at(page - 1); }
    FakePage& page(int page) const { return *m_pages.at(std::size_t(page - 1)); }

    // Each item's selection as "first-last", "-" for none.
    QStringList ranges() const
    {
        QStringList result;
        for (const PageItem* item : m_items) {
            result.append(item->hasTextSelection() ? QStringLiteral("%1-%2")
                                                         .arg(item->textSelectionFirst())
                                                         .arg(item->textSelectionLast())
                                                   : QStringLiteral("-"));
        }
        return result;
    }

private:
    std::vector<std::unique_ptr<FakePage>> m_pages;
    std::vector<std::unique_ptr<PageItem>> m_ownedItems;
    QList<PageItem*> m_items;
};

} // namespace

Q_DECLARE_METATYPE(Place)

class TestDocumentTextSelection : public QObject
{
    Q_OBJECT

private slots:
    void drag_data();
    void drag();
    void beginDecidesOnTheFirstItemHit_data();
    void beginDecidesOnTheFirstItemHit();
    void textInPageOrder();
    void pagesOutsideTheRangeAreNotRead();
    void pageWhoseOrderComesLate();
};

void TestDocumentTextSelection::drag_data()
{
    QTest::addColumn<QList<int>>("emptyPages");
    QTest::addColumn<Place>("anchor");
    // Where the pointer moves in turn; a place on page 0 lies between the pages, on no character.
    QTest::addColumn<QList<Place>>("moves");
    QTest::addColumn<QStringList>("ranges");

    const QList<int> none;
    QTest::newRow("press alone") << none << Place {2, 3} << QList<Place> {}
                                 << QStringList {"-", "3-3", "-"};
    QTest::newRow("within a page, forward")
        << none << Place {1, 1} << QList<Place> {{1, 4}} << QStringList {"1-4", "-", "-"};
    QTest::newRow("within a page, backward")
        << none << Place {1, 4} << QList<Place> {{1, 1}} << QStringList {"1-4", "-", "-"};
    QTest::newRow("forward over three pages")
        << none << Place {1, 2} << QList<Place> {{3, 1}} << QStringList {"2-5", "0-5", "0-1"};
    QTest::newRow("backward to the page before")
        << none << Place {2, 4} << QList<Place> {{1, 3}} << QStringList {"3-5", "0-4", "-"};
    QTest::newRow("a page without text in between")
        << QList<int> {2} << Place {1, 2} << QList<Place> {{3, 1}}
        << QStringList {"2-5", "-", "0-1"};
    QTest::newRow("moving back shrinks the range")
        << none << Place {1, 2} << QList<Place> {{3, 1}, {1, 4}} << QStringList {"2-4", "-", "-"};
    QTest::newRow("across the anchor to the other side")
        << none << Place {2, 2} << QList<Place> {{3, 1}, {1, 5}} << QStringList {"5-5", "0-2", "-"};
    QTest::newRow("off the pages keeps the last end")
        << none << Place {1, 2} << QList<Place> {{2, 1}, {0, 0}} << QStringList {"2-5", "0-1", "-"};
}

void TestDocumentTextSelection::drag()
{
    QFETCH(QList<int>, emptyPages);
    QFETCH(Place, anchor);
    QFETCH(QList<Place>, moves);
    QFETCH(QStringList, ranges);

    const Pages pages(3, emptyPages);
    DocumentTextSelection selection(pages.items());
    QVERIFY(selection.begin(pointOn(anchor)));
    QVERIFY(selection.isSelecting());
    for (const Place& place : moves) {
        selection.extend(place.page == 0 ? QPointF(105.0, pageDistance - 50.0) : pointOn(place));
    }
    QCOMPARE(pages.ranges(), ranges);

    // Ending the drag keeps what it selected; a new press off the text drops it.
    selection.finish();
    QVERIFY(!selection.isSelecting());
    QCOMPARE(pages.ranges(), ranges);
    QVERIFY(selection.hasSelection());
    QVERIFY(!selection.begin(QPointF(105.0, 500.0)));
    QVERIFY(!selection.isSelecting());
    QVERIFY(!selection.hasSelection());
    QCOMPARE(pages.ranges(), QStringList({"-", "-", "-"}));
}

void TestDocumentTextSelection::beginDecidesOnTheFirstItemHit_data()
{
    QTest::addColumn<bool>("firstHidden");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("ranges");

    // The second page lies over the first, so that the point is on the first page's paper and on
    // the second page's first character.
    QTest::newRow("the first item holding the point decides")
        << false << false << QStringList {"-", "-"};
    QTest::newRow("a hidden item is passed over") << true << true << QStringList {"-", "0-0"};
}

void TestDocumentTextSelection::beginDecidesOnTheFirstItemHit()
{
    QFETCH(bool, firstHidden);
    QFETCH(bool, started);
    QFETCH(QStringList, ranges);

    const Pages pages(2);
    pages.item(2)->setPos(0.0, 300.0);
    pages.item(1)->setVisible(!firstHidden);
    DocumentTextSelection selection(pages.items());
    QCOMPARE(selection.begin(QPointF(105.0, 405.0)), started);
    QCOMPARE(selection.isSelecting(), started);
    QCOMPARE(pages.ranges(), ranges);
}

void TestDocumentTextSelection::textInPageOrder()
{
    const Pages pages(3, {2});
    DocumentTextSelection selection(pages.items());
    QVERIFY(selection.begin(pointOn({3, 2})));
    selection.extend(pointOn({1, 4}));
    // Page after page whichever way the drag went, and nothing for a page without text.
    QCOMPARE(selection.selectedText(), QStringLiteral("aa\nccc"));
    QVERIFY(selection.hasSelection());

    // A page item may drop its range on its own; what is selected is what the items hold.
    pages.item(1)->clearTextSelection();
    QCOMPARE(selection.selectedText(), QStringLiteral("ccc"));
    pages.item(3)->clearTextSelection();
    QVERIFY(!selection.hasSelection());
    QCOMPARE(selection.selectedText(), QString());

    QVERIFY(selection.begin(pointOn({1, 0})));
    selection.clear();
    QVERIFY(!selection.isSelecting());
    QCOMPARE(pages.ranges(), QStringList({"-", "-", "-"}));
}

void TestDocumentTextSelection::pagesOutsideTheRangeAreNotRead()
{
    const Pages pages(4, {}, false);
    QVERIFY(pages.buildOrders({1, 2}));
    DocumentTextSelection selection(pages.items());
    QVERIFY(selection.begin(pointOn({1, 3})));
    selection.extend(pointOn({2, 1}));
    selection.extend(pointOn({1, 5}));
    QCOMPARE(pages.ranges(), QStringList({"3-5", "-", "-", "-"}));
    // Not even a build started on the pool.
    workPool()->waitForDone();
    QCOMPARE(pages.page(3).charactersCallCount(), 0);
    QCOMPARE(pages.page(4).charactersCallCount(), 0);
}

// A page crossed by a drag before its reading order is built joins the selection once the order
// arrives; until then its part is missing, and the selection says so.
void TestDocumentTextSelection::pageWhoseOrderComesLate()
{
    const Pages pages(3, {}, false);
    QVERIFY(pages.buildOrders({1, 3}));
    FakePage& late = pages.page(2);
    late.holdText();
    const auto releaseOnExit = qScopeGuard([&late]() { late.releaseText(); });
    DocumentTextSelection selection(pages.items());

    // A press there finds no character while the page's text is still read.
    QVERIFY(!selection.begin(pointOn({2, 1})));
    QVERIFY(late.waitForCharactersCalls(1));
    QVERIFY(!selection.awaitsText());

    QVERIFY(selection.begin(pointOn({1, 2})));
    selection.extend(pointOn({3, 1}));
    QCOMPARE(pages.ranges(), QStringList({"2-5", "-", "0-1"}));
    QVERIFY(selection.awaitsText());

    late.releaseText();
    QTRY_VERIFY_WITH_TIMEOUT(pages.item(2)->isTextOrderReady(), zelmora::Test::tryTimeoutMs);
    QVERIFY(!selection.awaitsText());
    selection.refresh();
    QCOMPARE(pages.ranges(), QStringList({"2-5", "0-5", "0-1"}));
    QCOMPARE(selection.selectedText(), QStringLiteral("aaaa\nbbbbbb\ncc"));
}

ZELMORA_TEST_MAIN(TestDocumentTextSelection)
#include "tst_documenttextselection.moc"
