#include "tests/support/testenvironment.h"
#include "viewer/prefetchorder.h"

#include <QMap>
#include <QSet>

// How many renders each page starts, by page number.
using RenderCounts = QMap<int, int>;

class TestPrefetchOrder : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
};

void TestPrefetchOrder::order_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // How many renders a page starts when first asked (one where it has no entry); asked again,
    // it starts none, as its renders are under way.
    QTest::addColumn<RenderCounts>("renders");
    QTest::addColumn<QList<int>>("asked");

    QTest::newRow("forwards, then backwards from the page again")
        << 3 << 2 << 5 << RenderCounts() << QList<int> {3, 4, 5, 3, 2};
    QTest::newRow("first page") << 1 << 1 << 3 << RenderCounts() << QList<int> {1, 2, 3};
    QTest::newRow("last page") << 5 << 3 << 5 << RenderCounts() << QList<int> {5, 5, 4, 3};
    QTest::newRow("a page of many tiles uses up the budget")
        << 3 << 2 << 5 << RenderCounts {{3, 4}} << QList<int> {3};
    QTest::newRow("the budget ends the forward run")
        << 2 << 1 << 4 << RenderCounts {{3, 3}} << QList<int> {2, 3};
    // A page whose image is at hand starts none either.
    QTest::newRow("images at hand start nothing")
        << 3 << 2 << 4 << RenderCounts {{2, 0}, {3, 0}, {4, 0}} << QList<int> {3, 4, 3, 2};
    QTest::newRow("empty range") << 3 << 4 << 2 << RenderCounts() << QList<int>();
}

void TestPrefetchOrder::order()
{
    QFETCH(int, page);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(RenderCounts, renders);
    QFETCH(QList<int>, asked);

    QList<int> calls;
    QSet<int> rendering;
    zelmora::prefetchAround(page, first, last, [&](int pageAsked) {
        calls.append(pageAsked);
        if (rendering.contains(pageAsked)) {
            return 0;
        }
        rendering.insert(pageAsked);
        return renders.value(pageAsked, 1);
    });

    QCOMPARE(calls, asked);
}

ZELMORA_TEST_MAIN(TestPrefetchOrder)

#include "tst_prefetchorder.moc"
