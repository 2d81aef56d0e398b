/*
 * Checks the tree model built from a PDF outline and the flat fallback model used when a document
 * has none. initTestCase writes a three-page PDF with the fixture outline, loads it and builds one
 * shared OutlineModel that QAbstractItemModelTester watches for its whole life. The tests from
 * entries to expansionPaths all read and write that one model, and Qt runs them in declaration
 * order, so each must leave every entry collapsed for the next. expansionAfterReload builds its
 * own pair of models: expansion saved as title paths by collectExpandedPaths is restored on the
 * new model by applyExpandedPaths.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/fallbackoutlinemodel.h"
#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/outlineexpansion.h"
#include "viewer/outlinemodel.h"

#include <memory>

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>

using namespace zelmora;

using OutlineItems = QList<Test::PdfBuilder::OutlineItem>;
using IndexPaths = QList<QList<int>>;

// Lets outline item lists be QTest data columns, which expansionAfterReload_data and QFETCH need.
Q_DECLARE_METATYPE(OutlineItems)

class TestOutlineModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void entries_data();
    void entries();
    void invalidRequests();
    void expansionRole();

    void expansionPaths();
    void expansionAfterReload_data();
    void expansionAfterReload();

    void fallbackRows();

private:
    // Each call writes a new PDF, so one test can load several outlines side by side.
    Model::Outline loadOutline(const OutlineItems& items);

    // Holds every generated PDF and the settings file passed to the loader; it is removed with the
    // test object.
    QTemporaryDir m_directory;
    // Numbers the outline files, so that two loads never write the same name.
    int m_files = 0;
    // Parent of the shared model, so the model lives until the test object goes and does not
    // depend on any single test.
    QObject m_owner;
    // The shared model; expanding tests collapse what they expand, because later tests expect
    // nothing expanded.
    OutlineModel* m_model = nullptr;
};

namespace {

using Destination = Test::PdfBuilder::Destination;
using Item = Test::PdfBuilder::OutlineItem;

// Expected value for a coordinate the destination does not give; sameCoordinate treats it as "must
// be NaN".
constexpr qreal none = std::numeric_limits<qreal>::quiet_NaN();

// Page-label function handed to the models: page 3 gives "p3", so the second column can be checked
// against this same function.
QString label(int page)
{
    return QStringLiteral("p%1").arg(page);
}

// All sections point at page 1 with no position, no fit and no other file, as the reload tests
// match entries by title alone.
Item section(const QString& title, const OutlineItems& children = {})
{
    return {title, Destination {1, std::nullopt, std::nullopt, false}, children, {}};
}

// Three Letter pages; destination positions are PDF user space (origin bottom-left). Parents
// stand in rows other than the first, so that a parent given the wrong row shows.
//   Über              page 3, position unchanged
//   Part One          page 1 at a quarter from the left and the top
//     No destination
//     Intro           page 2, fitted
//       Details       page 3 at the centre
//   Elsewhere         page 2 of other.pdf
OutlineItems fixtureOutline()
{
    return {
        {QStringLiteral("\u00dcber"), Destination {3, std::nullopt, std::nullopt, false}, {}, {}},
        {QStringLiteral("Part One"),
         Destination {1, 153.0, 594.0, false},
         {
             {QStringLiteral("No destination"), std::nullopt, {}, {}},
             {QStringLiteral("Intro"),
              Destination {2, std::nullopt, std::nullopt, true},
              {{QStringLiteral("Details"), Destination {3, 306.0, 396.0, false}, {}, {}}},
              {}},
         },
         {}},
        {QStringLiteral("Elsewhere"),
         Destination {2, 0.0, 0.0, false},
         {},
         QStringLiteral("other.pdf")},
    };
}

// Follows a row path down from the root. Only the last step uses the requested column, since
// children hang off column-0 indexes; for example {1, 1} with column 1 takes row 1 of the root in
// column 0, then row 1 column 1 below it. An empty path gives the invalid root index.
QModelIndex indexAt(const QAbstractItemModel* model, const QList<int>& path, int column = 0)
{
    QModelIndex index;
    for (int depth = 0; depth < path.size(); ++depth) {
        index = model->index(path.at(depth), depth + 1 == path.size() ? column : 0, index);
    }
    return index;
}

// Positions come back as page fractions from a floating-point division, so exact equality is not
// asked. On a 612 by 792 point Letter page, left 153 gives 153 / 612 = 0.25, and top 594 from the
// bottom gives (792 - 594) / 792 = 0.25.
bool sameCoordinate(const QVariant& actual, qreal expected)
{
    const qreal value = actual.toReal();
    return qIsNaN(expected) ? qIsNaN(value) : qAbs(value - expected) < 1e-6;
}

// Depth-first with each parent before its children, reading the flag from column 0 only; a
// collapsed parent is still walked, so expanded entries below it are found.
void collectExpanded(const QAbstractItemModel* model, const QModelIndex& parent,
                     const QList<int>& parentPath, IndexPaths& expanded)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QList<int> path = parentPath + QList<int> {row};
        if (index.data(ExpansionRole).toBool()) {
            expanded.append(path);
        }
        collectExpanded(model, index, path, expanded);
    }
}

// Index paths of the expanded entries in tree order.
IndexPaths expandedEntries(const QAbstractItemModel* model)
{
    IndexPaths expanded;
    collectExpanded(model, QModelIndex(), {}, expanded);
    return expanded;
}

} // namespace

void TestOutlineModels::initTestCase()
{
    // The temporary folder must exist, or no PDF can be written.
    QVERIFY(m_directory.isValid());
    // Über, Part One and Elsewhere are the three top-level entries; the children sit below Part
    // One.
    const Model::Outline outline = loadOutline(fixtureOutline());
    QCOMPARE(outline.size(), 3);
    m_model = new OutlineModel(outline, &label, &m_owner);
    // Parented to the model, so it is deleted with it; its checks run on every model change and
    // fail the running test.
    new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_model);
}

// The outline of a PDF of three pages written with the items.
Model::Outline TestOutlineModels::loadOutline(const OutlineItems& items)
{
    Test::PdfBuilder builder;
    for (int page = 0; page < 3; ++page) {
        builder.addPage();
    }
    builder.setOutline(items);
    const QString path
        = builder.saveIn(m_directory.path(), QStringLiteral("outline%1.pdf").arg(++m_files));

    // The settings file lies in the temporary folder, so the loader reads nothing from outside the
    // test.
    const QSettings settings(m_directory.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
    const std::unique_ptr<Model::Document> document(loadPdfDocument(path, settings));
    // A document that fails to load yields an empty outline, which the callers' size and row
    // checks then reject.
    return document != nullptr ? document->outline() : Model::Outline();
}

void TestOutlineModels::entries_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("page");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<qreal>("top");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("children");

    // 153 and 594 on a Letter page give a quarter from the left and from the top; Part One has two
    // children.
    QTest::newRow("top level") << QList<int> {1} << QStringLiteral("Part One") << 1 << 0.25 << 0.25
                               << QString() << 2;
    // A fitted destination carries no position, so both coordinates are NaN.
    QTest::newRow("second level") << QList<int> {1, 1} << QStringLiteral("Intro") << 2 << none
                                  << none << QString() << 1;
    QTest::newRow("third level") << QList<int> {1, 1, 0} << QStringLiteral("Details") << 3 << 0.5
                                 << 0.5 << QString() << 0;
    // An entry without a destination reports page -1 and no position.
    QTest::newRow("no destination") << QList<int> {1, 0} << QStringLiteral("No destination") << -1
                                    << none << none << QString() << 0;
    QTest::newRow("non-ASCII title")
        << QList<int> {0} << QStringLiteral("\u00dcber") << 3 << none << none << QString() << 0;
    // The destination in another file keeps its link name and the coordinates as 0.0.
    QTest::newRow("other file") << QList<int> {2} << QStringLiteral("Elsewhere") << 2 << 0.0 << 0.0
                                << QStringLiteral("other.pdf") << 0;
}

void TestOutlineModels::entries()
{
    QFETCH(QList<int>, path);
    QFETCH(QString, title);
    QFETCH(int, page);
    QFETCH(qreal, left);
    QFETCH(qreal, top);
    QFETCH(QString, link);
    QFETCH(int, children);

    const QModelIndex index = indexAt(m_model, path);
    QVERIFY(index.isValid());
    QCOMPARE(index.data().toString(), title);
    // The second column shows the label of the entry's page, built by the label function.
    QCOMPARE(indexAt(m_model, path, 1).data().toString(), label(page));
    QCOMPARE(m_model->rowCount(index), children);

    // Both columns carry the entry's link.
    for (const int column : {0, 1}) {
        const QModelIndex cell = indexAt(m_model, path, column);
        QCOMPARE(cell.data(OutlinePageRole).toInt(), page);
        QVERIFY(sameCoordinate(cell.data(OutlineLeftRole), left));
        QVERIFY(sameCoordinate(cell.data(OutlineTopRole), top));
        QCOMPARE(cell.data(OutlineLinkRole).toString(), link);
        // Nothing is expanded yet, and the role answers false rather than an invalid value.
        QCOMPARE(cell.data(ExpansionRole), QVariant(false));
    }

    // The parent is found in the tree, with its own row.
    const QModelIndex parent = m_model->parent(index);
    // Dropping the last row gives the parent's path; for a top-level entry that path is empty and
    // the parent is the invalid root, with row -1.
    QCOMPARE(parent, indexAt(m_model, path.mid(0, path.size() - 1)));
    QCOMPARE(parent.row(), path.size() > 1 ? path.at(path.size() - 2) : -1);
    // A column-1 index has the same parent as its column-0 sibling.
    QCOMPARE(m_model->parent(indexAt(m_model, path, 1)), parent);
}

void TestOutlineModels::invalidRequests()
{
    const QModelIndex first = m_model->index(0, 0);

    // Three top-level rows and two columns, so row 3 and column 2 are out of range.
    QVERIFY(!m_model->index(3, 0).isValid());
    QVERIFY(!m_model->index(0, 2).isValid());
    // Children hang only off column 0: a column-1 index has no rows and yields no child index.
    QVERIFY(!m_model->index(0, 0, m_model->index(1, 1)).isValid());
    QCOMPARE(m_model->rowCount(m_model->index(1, 1)), 0);
    QCOMPARE(m_model->columnCount(first), 2);
    QVERIFY(!m_model->parent(QModelIndex()).isValid());

    QVERIFY(!m_model->data(QModelIndex(), Qt::DisplayRole).isValid());
    QVERIFY(!m_model->data(QModelIndex(), ExpansionRole).isValid());
    // Only the listed roles answer; ExpansionRole + 1 lies past the last known role.
    QVERIFY(!first.data(Qt::EditRole).isValid());
    QVERIFY(!first.data(Qt::ToolTipRole).isValid());
    QVERIFY(!first.data(ExpansionRole + 1).isValid());

    // setData accepts only ExpansionRole on a valid index; the title below stays unchanged.
    QVERIFY(!m_model->setData(QModelIndex(), true, ExpansionRole));
    QVERIFY(!m_model->setData(first, QStringLiteral("Renamed"), Qt::EditRole));
    QVERIFY(!m_model->setData(first, true, Qt::DisplayRole));
    QCOMPARE(first.data().toString(), QStringLiteral("\u00dcber"));
    QCOMPARE(expandedEntries(m_model), IndexPaths {});
}

void TestOutlineModels::expansionRole()
{
    // Expansion is view state, so the model emits no dataChanged for it, as checked at the end.
    const QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);
    const QModelIndex intro = indexAt(m_model, {1, 1});

    QVERIFY(m_model->setData(intro, true, ExpansionRole));
    // Setting the flag through column 1 expands the entry itself: expandedEntries, reading column
    // 0, finds path {0}.
    QVERIFY(m_model->setData(indexAt(m_model, {0}, 1), true, ExpansionRole));
    QCOMPARE(expandedEntries(m_model), IndexPaths({{0}, {1, 1}}));
    QCOMPARE(indexAt(m_model, {1, 1}, 1).data(ExpansionRole), QVariant(true));

    QVERIFY(m_model->setData(intro, false, ExpansionRole));
    // Collapsing an entry that is already collapsed still reports success.
    QVERIFY(m_model->setData(intro, false, ExpansionRole));
    QVERIFY(m_model->setData(indexAt(m_model, {0}), false, ExpansionRole));
    QCOMPARE(expandedEntries(m_model), IndexPaths {});
    QCOMPARE(dataChanged.count(), 0);
}

void TestOutlineModels::expansionPaths()
{
    // The root's path is a single zero byte, which every collected path starts with.
    QByteArray rootPath;
    appendDisplayPath(QModelIndex(), rootPath);
    QCOMPARE(rootPath, QByteArray(1, '\0'));

    QVERIFY(m_model->setData(indexAt(m_model, {1, 1}), true, ExpansionRole));
    QVERIFY(m_model->setData(indexAt(m_model, {0}), true, ExpansionRole));
    QSet<QByteArray> paths;
    collectExpandedPaths(m_model, paths, QModelIndex(), QByteArray());
    // Collapsed again for the tests that follow on the shared model.
    QVERIFY(m_model->setData(indexAt(m_model, {1, 1}), false, ExpansionRole));
    QVERIFY(m_model->setData(indexAt(m_model, {0}), false, ExpansionRole));

    // Each path lists the titles from the top, each followed by a zero byte. Only expanded entries
    // appear: Part One is collapsed, yet Intro's path through it is kept. The literal is split
    // because "b" and "e" are hex digits and would otherwise be read into the \x escape.
    const QSet<QByteArray> expected {
        QByteArrayLiteral("\0Part One\0Intro\0"),
        QByteArrayLiteral("\0\xc3\x9c"
                          "ber\0"),
    };
    QCOMPARE(paths, expected);
}

void TestOutlineModels::expansionAfterReload_data()
{
    QTest::addColumn<OutlineItems>("before");
    QTest::addColumn<IndexPaths>("expanded");
    QTest::addColumn<OutlineItems>("after");
    QTest::addColumn<IndexPaths>("expected");

    const OutlineItems tree {
        section("A", {section("B", {section("C")}), section("D")}),
        section("E", {section("F")}),
    };
    // The order of expanding does not matter; expandedEntries reports tree order.
    QTest::newRow("unchanged file") << fixtureOutline() << IndexPaths {{1}, {1, 1}, {0}}
                                    << fixtureOutline() << IndexPaths {{0}, {1}, {1, 1}};
    // B's path no longer matches after the rename; A and E still do.
    QTest::newRow("renamed section collapses")
        << tree << IndexPaths {{0}, {0, 0}, {1}}
        << OutlineItems {section("A", {section("B2", {section("C")}), section("D")}),
                         section("E", {section("F")})}
        << IndexPaths {{0}, {1}};
    // B's path runs through A, so renaming A loses B too, even though B kept its title.
    QTest::newRow("renamed ancestor collapses its subtree")
        << tree << IndexPaths {{0}, {0, 0}}
        << OutlineItems {section("A2", {section("B", {section("C")}), section("D")}),
                         section("E", {section("F")})}
        << IndexPaths {};
    // Both siblings titled S share one path, so expanding the second restores both.
    QTest::newRow("same-titled siblings share")
        << OutlineItems {section("S", {section("x")}), section("S", {section("y")})}
        << IndexPaths {{1}}
        << OutlineItems {section("S", {section("x")}), section("S", {section("y")})}
        << IndexPaths {{0}, {1}};
    // E moves from row 1 to row 2 and is still found by its title.
    QTest::newRow("matched by title, not row")
        << tree << IndexPaths {{1}}
        << OutlineItems {section("New"), section("A", {section("B", {section("C")})}),
                         section("E", {section("F")})}
        << IndexPaths {{2}};
    // B under E has a path other than A then B, so it is not restored.
    QTest::newRow("moved to another parent collapses")
        << tree << IndexPaths {{0, 0}}
        << OutlineItems {section("A", {section("D")}), section("E", {section("B")})}
        << IndexPaths {};
    QTest::newRow("nothing expanded") << tree << IndexPaths {} << tree << IndexPaths {};
}

void TestOutlineModels::expansionAfterReload()
{
    QFETCH(OutlineItems, before);
    QFETCH(IndexPaths, expanded);
    QFETCH(OutlineItems, after);
    QFETCH(IndexPaths, expected);

    // A model on the stack without an owner, used only to produce the saved paths.
    OutlineModel old(loadOutline(before), &label, nullptr);
    for (const QList<int>& path : std::as_const(expanded)) {
        QVERIFY(old.setData(indexAt(&old, path), true, ExpansionRole));
    }
    QSet<QByteArray> paths;
    collectExpandedPaths(&old, paths, QModelIndex(), QByteArray());

    OutlineModel reloaded(loadOutline(after), &label, nullptr);
    // Guards against a failed load, which would make the empty result below pass for the wrong
    // reason.
    QVERIFY(reloaded.rowCount() > 0);
    applyExpandedPaths(&reloaded, paths, QModelIndex(), QByteArray());

    QCOMPARE(expandedEntries(&reloaded), expected);
}

void TestOutlineModels::fallbackRows()
{
    Test::PdfBuilder builder;
    for (int page = 0; page < 3; ++page) {
        builder.addPage();
    }
    const QSettings settings(m_directory.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
    const std::unique_ptr<Model::Document> document(
        loadPdfDocument(builder.saveIn(m_directory.path(), QStringLiteral("plain.pdf")), settings));
    QVERIFY(document != nullptr);
    // A PDF with pages but no outline, the case the fallback model serves.
    QVERIFY(document->outline().isEmpty());

    // The first page has a label of its own, the others show their numbers.
    const auto pageLabel = [](int page) {
        return page == 1 ? QStringLiteral("Cover") : QString::number(page);
    };
    // The page count is asked through a function reading the document, so the model follows the
    // document it is given.
    FallbackOutlineModel model([&document] { return document->numberOfPages(); }, pageLabel,
                               &m_owner);
    const QAbstractItemModelTester tester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 2);
    // Column 0 prefixes the label with "Page ", column 1 shows the label alone.
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Page Cover"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Cover"));
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("Page 3"));
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("3"));
    for (int row = 0; row < 3; ++row) {
        for (const int column : {0, 1}) {
            const QModelIndex index = model.index(row, column);
            // Each row leads to its page, row 0 to page 1, with no position, no other file and no
            // expansion state.
            QCOMPARE(index.data(OutlinePageRole), QVariant(row + 1));
            QVERIFY(qIsNaN(index.data(OutlineLeftRole).toReal()));
            QVERIFY(qIsNaN(index.data(OutlineTopRole).toReal()));
            QVERIFY(!index.data(OutlineLinkRole).isValid());
            QVERIFY(!index.data(ExpansionRole).isValid());
            QVERIFY(!index.data(Qt::EditRole).isValid());
        }
        // The rows are flat: none has children.
        QCOMPARE(model.rowCount(model.index(row, 0)), 0);
    }
    QVERIFY(!model.data(QModelIndex(), OutlinePageRole).isValid());

    // Nothing in it is ever expanded, whatever the paths remembered.
    QVERIFY(!model.setData(model.index(0, 0), true, ExpansionRole));
    const QSet<QByteArray> remembered {QByteArrayLiteral("\0Page Cover\0")};
    applyExpandedPaths(&model, remembered, QModelIndex(), QByteArray());
    QSet<QByteArray> paths;
    collectExpandedPaths(&model, paths, QModelIndex(), QByteArray());
    QVERIFY(paths.isEmpty());
}

ZELMORA_TEST_MAIN(TestOutlineModels)

#include "tst_outlinemodels.moc"
