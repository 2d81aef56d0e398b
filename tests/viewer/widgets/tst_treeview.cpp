/*
 * Tests for TreeView. The view mirrors each row's expansion into the model under a role given at
 * construction. It can expand or collapse whole subtrees, report and set an expansion depth, and
 * restore the view from the stored role. Fixture builds a three-level QStandardItemModel and finds
 * rows by their text. expandedRows checks only a, a1 and b, the rows that have children. The last
 * test calls every operation on a view without a model.
 */
#include "tests/support/testenvironment.h"
#include "viewer/widgets/treeview.h"

#include <QStandardItemModel>

using zelmora::TreeView;

namespace {

// Any role beyond UserRole serves; storesExpansionInModel checks that UserRole itself stays
// untouched, so the view writes only the role it was given.
constexpr int ExpansionRole = Qt::UserRole + 7;

// The tree
//   a
//     a1
//       a11
//     a2
//   b
//     b1
//   c
// in a view that stores expansion under ExpansionRole. Rows are found by their text.
struct Fixture
{
    Fixture()
    {
        auto* const a = new QStandardItem("a");
        auto* const a1 = new QStandardItem("a1");
        a1->appendRow(new QStandardItem("a11"));
        a->appendRow(a1);
        a->appendRow(new QStandardItem("a2"));
        auto* const b = new QStandardItem("b");
        b->appendRow(new QStandardItem("b1"));
        model.appendRow(a);
        model.appendRow(b);
        model.appendRow(new QStandardItem("c"));

        view.setModel(&model);
    }

    QModelIndex index(const QString& text) const
    {
        // Starting at the first row with MatchRecursive searches the whole tree and stops at one
        // hit; value(0) gives an invalid index when nothing matches.
        const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, text, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }

    bool isExpanded(const QString& text) const { return view.isExpanded(index(text)); }

    // The rows with children that are expanded, in tree order.
    QStringList expandedRows() const
    {
        QStringList rows;
        for (const QString& text : QStringList({"a", "a1", "b"})) {
            if (isExpanded(text)) {
                rows.append(text);
            }
        }
        return rows;
    }

    void expand(const QStringList& rows)
    {
        for (const QString& text : rows) {
            view.expand(index(text));
        }
    }

    QStandardItemModel model;
    TreeView view {ExpansionRole};
};

} // namespace

class TestTreeView : public QObject
{
    Q_OBJECT

private slots:
    void storesExpansionInModel();
    void expandAbove();
    void expandAndCollapseSubtrees();

    void expandedDepth_data();
    void expandedDepth();

    void expandToDepth_data();
    void expandToDepth();

    void collapseFromDepth_data();
    void collapseFromDepth();

    void restoreExpansion();
    void withoutModel();
};

void TestTreeView::storesExpansionInModel()
{
    Fixture fixture;
    const QModelIndex a = fixture.index("a");
    // Before any expansion the role is unset, not false.
    QVERIFY(!a.data(ExpansionRole).isValid());

    fixture.view.expand(a);
    QCOMPARE(a.data(ExpansionRole), QVariant(true));

    fixture.view.collapse(a);
    // Collapsing stores false instead of clearing the role.
    QCOMPARE(a.data(ExpansionRole), QVariant(false));
    QVERIFY(!a.data(Qt::UserRole).isValid());
}

void TestTreeView::expandAbove()
{
    Fixture fixture;

    // Only the ancestors of a11, namely a and a1, are expanded; the row itself is not.
    fixture.view.expandAbove(fixture.index("a11"));

    QCOMPARE(fixture.expandedRows(), QStringList({"a", "a1"}));
    QVERIFY(!fixture.isExpanded("a11"));
}

void TestTreeView::expandAndCollapseSubtrees()
{
    Fixture fixture;

    // Expanding a's subtree includes a itself and leaves b alone; collapsing a's subtree later
    // collapses a and a1.
    fixture.view.expandAll(fixture.index("a"));
    QCOMPARE(fixture.expandedRows(), QStringList({"a", "a1"}));

    fixture.view.expandAll();
    QCOMPARE(fixture.expandedRows(), QStringList({"a", "a1", "b"}));

    fixture.view.collapseAll(fixture.index("a"));
    QCOMPARE(fixture.expandedRows(), QStringList({"b"}));

    fixture.expand({"a", "a1"});
    fixture.view.collapseAll();
    QCOMPARE(fixture.expandedRows(), QStringList());
}

void TestTreeView::expandedDepth_data()
{
    QTest::addColumn<QStringList>("expanded");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("depth");

    // The depth counts expanded levels from the row down. With a1 expanded under a collapsed a,
    // the depth from the root is 0, because a blocks the chain. From a1 itself it is 1, and from
    // the leaf a11 it is 0.
    QTest::newRow("nothing expanded") << QStringList() << QString() << 0;
    QTest::newRow("a") << QStringList({"a"}) << QString() << 1;
    QTest::newRow("a and a1") << QStringList({"a", "a1"}) << QString() << 2;
    QTest::newRow("a1 under collapsed a") << QStringList({"a1"}) << QString() << 0;
    QTest::newRow("a1 as the row") << QStringList({"a1"}) << QString("a1") << 1;
    QTest::newRow("b") << QStringList({"b"}) << QString() << 1;
    QTest::newRow("leaf") << QStringList({"a", "a1"}) << QString("a11") << 0;
}

void TestTreeView::expandedDepth()
{
    QFETCH(QStringList, expanded);
    QFETCH(QString, row);
    QFETCH(int, depth);

    Fixture fixture;
    fixture.expand(expanded);

    const QModelIndex index = row.isEmpty() ? QModelIndex() : fixture.index(row);
    QCOMPARE(fixture.view.expandedDepth(index), depth);
}

void TestTreeView::expandToDepth_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("expanded");

    // Depth 1 from the root expands the top-level rows with children, a and b, and depth 2 adds
    // a1. From a, a depth of 5 stops at the levels that exist.
    QTest::newRow("top level, 0") << QString() << 0 << QStringList();
    QTest::newRow("top level, 1") << QString() << 1 << QStringList({"a", "b"});
    QTest::newRow("top level, 2") << QString() << 2 << QStringList({"a", "a1", "b"});
    QTest::newRow("a, 1") << QString("a") << 1 << QStringList({"a"});
    QTest::newRow("a, 5") << QString("a") << 5 << QStringList({"a", "a1"});
}

void TestTreeView::expandToDepth()
{
    QFETCH(QString, row);
    QFETCH(int, depth);
    QFETCH(QStringList, expanded);

    Fixture fixture;
    const QModelIndex index = row.isEmpty() ? QModelIndex() : fixture.index(row);

    fixture.view.expandToDepth(index, depth);

    QCOMPARE(fixture.expandedRows(), expanded);
    // The tree has at most two levels of expandable rows, so the resulting depth is capped at 2.
    QCOMPARE(fixture.view.expandedDepth(index), qMin(depth, 2));
}

void TestTreeView::collapseFromDepth_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("expanded");

    QTest::newRow("top level, 0") << QString() << 0 << QStringList();
    QTest::newRow("top level, 1") << QString() << 1 << QStringList({"a", "b"});
    QTest::newRow("top level, 2") << QString() << 2 << QStringList({"a", "a1", "b"});
    // Depth 0 from a collapses a and a1 and keeps b; depth 1 from a keeps a and collapses only a1.
    QTest::newRow("a, 0") << QString("a") << 0 << QStringList({"b"});
    QTest::newRow("a, 1") << QString("a") << 1 << QStringList({"a", "b"});
}

void TestTreeView::collapseFromDepth()
{
    QFETCH(QString, row);
    QFETCH(int, depth);
    QFETCH(QStringList, expanded);

    Fixture fixture;
    fixture.expand({"a", "a1", "b"});
    const QModelIndex index = row.isEmpty() ? QModelIndex() : fixture.index(row);

    fixture.view.collapseFromDepth(index, depth);

    QCOMPARE(fixture.expandedRows(), expanded);
}

void TestTreeView::restoreExpansion()
{
    Fixture fixture;
    fixture.expand({"a", "b"});

    // The stored state differs from the view's: a collapsed, a1 and b expanded.
    fixture.model.setData(fixture.index("a"), false, ExpansionRole);
    fixture.model.setData(fixture.index("a1"), true, ExpansionRole);

    fixture.view.restoreExpansion();

    QCOMPARE(fixture.expandedRows(), QStringList({"a1", "b"}));

    // Restoring a subtree leaves the rest alone.
    fixture.model.setData(fixture.index("a"), true, ExpansionRole);
    fixture.model.setData(fixture.index("b"), false, ExpansionRole);
    // Only a's subtree is restored, so b stays expanded even though its role now says false.
    fixture.view.restoreExpansion(fixture.index("a"));

    QCOMPARE(fixture.expandedRows(), QStringList({"a", "a1", "b"}));
}

void TestTreeView::withoutModel()
{
    // The view is built without a role argument and gets no model.
    TreeView view;
    QStandardItemModel otherModel;
    otherModel.appendRow(new QStandardItem("x"));
    const QModelIndex foreign = otherModel.index(0, 0);

    view.expandAll();
    view.collapseAll();
    view.expandAbove(foreign);
    view.expandToDepth(QModelIndex(), 3);
    view.collapseFromDepth(QModelIndex(), 0);
    view.restoreExpansion();
    // The slots are called directly with an index from a model the view doesn't have; the test
    // passes if nothing fails and the depth is 0.
    view.on_expanded(foreign);
    view.on_collapsed(foreign);
    QCOMPARE(view.expandedDepth(), 0);
}

ZELMORA_TEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
