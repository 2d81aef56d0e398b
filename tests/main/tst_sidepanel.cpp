/*
 * Tests the side panel's widgets through small helpers. These drive a LeftPanel through its modes,
 * measure thumbnail items in viewport pixels, build SearchResultEntry lists from a
 * QStandardItemModel, spy on every signal of an object, and send raw mouse events to a splitter
 * handle. initTestCase writes a twelve-page PDF once into a temporary folder. init then builds a
 * fresh DocumentView and ThumbnailView on it before each test function and each data row, and
 * cleanup destroys them again. The results-table and splitter tests build their own widgets on the
 * stack.
 */
#include "main/leftpanel.h"
#include "main/nodragfilter.h"
#include "main/searchresultstable.h"
#include "main/thumbnailview.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"
#include "viewer/documentview.h"
#include "viewer/render/thumbnailitem.h"

#include <memory>
#include <vector>

#include <QEnterEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Stored as plain ints in data rows; apply ignores any int outside these four values.
enum PanelOperation { Hide, Thumbnails, Results, Leave };

void apply(LeftPanel& panel, int operation)
{
    switch (operation) {
    case Hide:
        panel.setHiddenMode();
        break;
    case Thumbnails:
        panel.showThumbnails();
        break;
    case Results:
        panel.showSearchResults();
        break;
    case Leave:
        panel.leaveSearchResults();
        break;
    }
}

// Looks at the first QStackedWidget child of the panel and checks whether its current page is the
// panel's results table.
bool showsResultsPage(const LeftPanel& panel)
{
    return panel.findChild<QStackedWidget*>()->currentWidget() == panel.resultsTable();
}

// The item's rectangle in the thumbnail view's viewport.
QRect viewRect(const ThumbnailView& view, const QGraphicsItem* item)
{
    // Mapping a scene rectangle gives a polygon, since the view may transform; its bounding
    // rectangle is the axis-aligned area in viewport pixels.
    return view.mapFromScene(item->sceneBoundingRect()).boundingRect();
}

// The search-model row an item of the results table or an activation points to.
QModelIndex indexOf(const QVariant& value)
{
    // A QVariant holding anything else gives an invalid index, which never equals the valid source
    // index it is compared with. A persistent index whose row was removed also turns invalid.
    return value.value<QPersistentModelIndex>();
}

bool inSight(const ThumbnailView& view, const QGraphicsItem* item)
{
    // The whole item must lie inside the viewport; a partly visible item counts as out of sight.
    return view.viewport()->rect().contains(viewRect(view, item));
}

// Rows of the source model "result 0", "result 1", ... that the table's entries point to.
QList<SearchResultEntry> entriesOf(const QStandardItemModel& model)
{
    QList<SearchResultEntry> entries;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        // Page numbers run 10 + row, e.g. row 2 gives page 12, so a page column never equals its
        // row by accident. The persistent index follows its row when rows above it are removed.
        entries.append({10 + row, index.data().toString(), QPersistentModelIndex(index)});
    }
    return entries;
}

void fill(QStandardItemModel& model, int rows)
{
    for (int row = 0; row < rows; ++row) {
        // The model takes ownership of each new item.
        model.appendRow(new QStandardItem(QStringLiteral("result %1").arg(row)));
    }
}

// One spy on each signal the table has, its inherited ones included.
std::vector<std::unique_ptr<QSignalSpy>> spyOnAllSignals(const QObject& object)
{
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* const meta = object.metaObject();
    // Starting at 0 rather than methodOffset() includes QObject's and the base widgets' signals.
    for (int method = 0; method < meta->methodCount(); ++method) {
        if (meta->method(method).methodType() == QMetaMethod::Signal) {
            // QSignalSpy can be neither copied nor moved, hence unique_ptr. Only emissions after
            // this call are recorded, so callers spy once their setup is done.
            spies.push_back(std::make_unique<QSignalSpy>(&object, meta->method(method)));
        }
    }
    return spies;
}

void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    // The global position is derived from the widget so that handlers reading either position
    // agree.
    const QPointF global = target->mapToGlobal(QPointF(local));
    // The changing button is always the left one; buttons gives the held state, NoButton for a
    // release.
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
    // Delivered synchronously through the target's event filters and handlers, with no event loop
    // run.
    QApplication::sendEvent(target, &event);
}

// A press on the handle, a move 150 pixels to the right and a release, as a drag would send.
void dragHandle(QSplitterHandle* handle)
{
    // Starting at the handle's centre keeps the press on the handle itself.
    const QPoint start = handle->rect().center();
    const QPoint end = start + QPoint(150, 0);
    sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, end, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, end, Qt::NoButton);
}

} // namespace

// The side panel's parts on their own: the panel's modes, the thumbnail view over a real
// document view's thumbnails, the results table over a plain item model, and the splitter that
// swallows drags of its handle.
class TestSidePanel : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once; init and cleanup wrap every test function and every data row.
    void initTestCase();
    void init();
    void cleanup();

    void panelStartsHiddenOnThumbnails();
    void panelModes_data();
    void panelModes();
    void panelHandsResultsToTheTableAndForwardsActivation();

    void highlightingTheSameItemTwiceShowsItBothTimes();
    void highlightingAnotherItemMovesTheHighlight();
    void currentPageSelectsTheItem_data();
    void currentPageSelectsTheItem();
    void newSceneForgetsTheHighlight_data();
    void newSceneForgetsTheHighlight();
    void reloadForgetsTheDeletedItem();

    void rebuildEmitsNoTableSignals();
    void clickActivatesOnlyExistingResults_data();
    void clickActivatesOnlyExistingResults();
    void keyboardMovesDoNotActivate();
    void insertedRowsShowStandInsUntilTheirText();
    void rowsInSightReachAScreenBelow();

    void filterConsumesOnlyDragEvents_data();
    void filterConsumesOnlyDragEvents();
    void filteredHandleCannotBeDragged();

private:
    // Kept for the whole run so the saved PDF stays on disk until the test object is destroyed.
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<DocumentView> m_view;
    // Both views are held by pointer so init and cleanup can rebuild them for each test.
    std::unique_ptr<ThumbnailView> m_thumbnails;
};

void TestSidePanel::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The test treats an empty path as a failed save.
    m_path = needlesDocument(12).saveIn(m_folder.path(), QStringLiteral("twelve.pdf"));
    QVERIFY(!m_path.isEmpty());
}

// A thumbnail view of a few thumbnails' height on the thumbnails of a twelve-page document.
void TestSidePanel::init()
{
    m_view = std::make_unique<DocumentView>();
    m_view->setThumbnailsViewportSize(QSize(180, 600));
    QVERIFY(m_view->open(m_path));
    m_thumbnails = std::make_unique<ThumbnailView>();
    // The view shows the document view's thumbnail scene; cleanup resets the view first, then the
    // document view.
    m_thumbnails->setScene(m_view->thumbnailsScene());
    m_thumbnails->resize(200, 400);
    m_thumbnails->show();
    // Waiting for exposure gives the viewport its real size, which scrolling and inSight depend
    // on.
    QVERIFY(QTest::qWaitForWindowExposed(m_thumbnails.get()));
    // A graphics view starts on the middle of its scene.
    m_thumbnails->verticalScrollBar()->setValue(0);
    // Precondition: item 6 starts out of sight, so the highlight tests can prove that something
    // scrolled.
    QVERIFY(!inSight(*m_thumbnails, m_view->thumbnailItems().at(6)));
}

void TestSidePanel::cleanup()
{
    m_thumbnails.reset();
    m_view.reset();
}

void TestSidePanel::panelStartsHiddenOnThumbnails()
{
    LeftPanel panel;
    // Mode 0 is hidden, and a new panel starts hidden on the thumbnails page with a fixed width of
    // 200.
    QCOMPARE(panel.panelMode(), 0);
    QVERIFY(!showsResultsPage(panel));
    QCOMPARE(panel.minimumWidth(), 200);
    QCOMPARE(panel.maximumWidth(), 200);
    QCOMPARE(panel.resultsTable()->rowCount(), 0);
    // Two columns, used below as the page number (0) and the result text (1).
    QCOMPARE(panel.resultsTable()->columnCount(), 2);
}

void TestSidePanel::panelModes_data()
{
    // Operations applied before the one under test, in order.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("resultsPage");

    // Modes as these rows expect them: 0 hidden, 1 thumbnails, 2 results. Hiding keeps whatever
    // page was showing, which is why "results, hide" still expects the results page.
    QTest::newRow("results, hide") << QList<int> {Results} << int(Hide) << 0 << true;
    QTest::newRow("thumbnails, hide") << QList<int> {Thumbnails} << int(Hide) << 0 << false;
    QTest::newRow("hidden, thumbnails") << QList<int> {} << int(Thumbnails) << 1 << false;
    QTest::newRow("results, thumbnails") << QList<int> {Results} << int(Thumbnails) << 1 << false;
    QTest::newRow("hidden, results") << QList<int> {} << int(Results) << 2 << true;
    QTest::newRow("thumbnails, results") << QList<int> {Thumbnails} << int(Results) << 2 << true;
    QTest::newRow("thumbnails, leave") << QList<int> {Thumbnails} << int(Leave) << 1 << false;
    QTest::newRow("results, leave") << QList<int> {Results} << int(Leave) << 1 << false;
    // Leaving results while hidden keeps the panel hidden but switches its page back to
    // thumbnails.
    QTest::newRow("hidden on results, leave")
        << QList<int> {Results, Hide} << int(Leave) << 0 << false;
    QTest::newRow("hidden, leave") << QList<int> {} << int(Leave) << 0 << false;
}

void TestSidePanel::panelModes()
{
    QFETCH(QList<int>, before);
    QFETCH(int, operation);
    QFETCH(int, mode);
    QFETCH(bool, resultsPage);

    LeftPanel panel;
    // as_const stops the range-for from detaching the QList.
    for (const int step : std::as_const(before)) {
        apply(panel, step);
    }
    apply(panel, operation);

    QCOMPARE(panel.panelMode(), mode);
    QCOMPARE(showsResultsPage(panel), resultsPage);
}

void TestSidePanel::panelHandsResultsToTheTableAndForwardsActivation()
{
    QStandardItemModel source;
    fill(source, 3);
    LeftPanel panel;
    panel.resize(200, 300);
    panel.showSearchResults();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Spying starts after the panel is shown, so only the click below can count.
    QSignalSpy activated(&panel, &LeftPanel::searchResultActivated);

    panel.setSearchResults(entriesOf(source));
    SearchResultsTable* const table = panel.resultsTable();
    QCOMPARE(table->rowCount(), 3);
    // A click on the text column of row 2 must arrive as the panel's signal, carrying source row
    // 2.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(2, 1)).center());
    QCOMPARE(activated.count(), 1);
    QCOMPARE(indexOf(activated.first().at(0)), source.index(2, 0));

    panel.clearSearchResults();
    QCOMPARE(table->rowCount(), 0);
}

void TestSidePanel::highlightingTheSameItemTwiceShowsItBothTimes()
{
    ThumbnailView& view = *m_thumbnails;
    ThumbnailItem* const item = m_view->thumbnailItems().at(6);

    view.setHighlightedItem(item);
    QCOMPARE(view.highlightedItem(), item);
    QVERIFY(item->isHighlighted());
    // The first highlight scrolls item 6, which init left out of sight.
    QVERIFY(inSight(view, item));
    // Scrolled down only as far as needed: the item ends its margin above the viewport's end.
    QVERIFY2(qAbs(view.viewport()->rect().bottom() - viewRect(view, item).bottom() - 20) <= 2,
             qPrintable(QStringLiteral("item ends at %1 in a viewport of %2")
                            .arg(viewRect(view, item).bottom())
                            .arg(view.viewport()->height())));

    // The document view may clear the highlight, and the user scroll away.
    item->setHighlighted(false);
    view.verticalScrollBar()->setValue(0);
    // The view still records item as highlighted, so the repeat call below must neither be skipped
    // nor leave the view where it is.
    QVERIFY(!inSight(view, item));

    view.setHighlightedItem(item);
    QCOMPARE(view.highlightedItem(), item);
    QVERIFY(item->isHighlighted());
    QVERIFY(inSight(view, item));
}

void TestSidePanel::highlightingAnotherItemMovesTheHighlight()
{
    ThumbnailView& view = *m_thumbnails;
    const QList<ThumbnailItem*>& items = m_view->thumbnailItems();

    view.setHighlightedItem(items.at(6));
    // Moving the highlight must clear the old item's flag, not just set the new one.
    view.setHighlightedItem(items.at(1));
    QVERIFY(!items.at(6)->isHighlighted());
    QVERIFY(items.at(1)->isHighlighted());
    QVERIFY(inSight(view, items.at(1)));

    // Null only clears: nothing scrolls.
    const int scrolled = view.verticalScrollBar()->value();
    view.setHighlightedItem(nullptr);
    QCOMPARE(view.highlightedItem(), nullptr);
    QVERIFY(!items.at(1)->isHighlighted());
    QCOMPARE(view.verticalScrollBar()->value(), scrolled);
}

void TestSidePanel::currentPageSelectsTheItem_data()
{
    QTest::addColumn<int>("page");
    // The item highlighted afterwards, 0-based; -1 for the one highlighted before, page 4's.
    QTest::addColumn<int>("highlighted");

    // Pages are 1-based and items 0-based: page 1 is item 0, and page 12 is the last item, 11.
    QTest::newRow("first") << 1 << 0;
    QTest::newRow("last") << 12 << 11;
    // Page 0, negative pages and pages past the twelfth leave the old highlight and scroll
    // position untouched.
    QTest::newRow("page 0") << 0 << -1;
    QTest::newRow("negative") << -3 << -1;
    QTest::newRow("beyond the last") << 13 << -1;
}

void TestSidePanel::currentPageSelectsTheItem()
{
    QFETCH(int, page);
    QFETCH(int, highlighted);

    LeftPanel panel;
    panel.resize(200, 400);
    panel.showThumbnails();
    panel.setThumbnailScene(m_view->thumbnailsScene());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    ThumbnailView& view = *panel.thumbnailView();
    const QList<ThumbnailItem*>& items = m_view->thumbnailItems();
    // Page 4 selects item 3 and sets the baseline that invalid pages must leave alone.
    panel.setCurrentPage(items, 4);
    QCOMPARE(view.highlightedItem(), items.at(3));
    const int scrolled = view.verticalScrollBar()->value();

    panel.setCurrentPage(items, page);

    ThumbnailItem* const expected = highlighted < 0 ? items.at(3) : items.at(highlighted);
    QCOMPARE(view.highlightedItem(), expected);
    // Exactly one item carries the highlight flag: the expected one.
    for (const ThumbnailItem* item : items) {
        QCOMPARE(item->isHighlighted(), item == expected);
    }
    if (highlighted < 0) {
        QCOMPARE(view.verticalScrollBar()->value(), scrolled);
    } else {
        QVERIFY(inSight(view, expected));
    }
}

void TestSidePanel::newSceneForgetsTheHighlight_data()
{
    QTest::addColumn<bool>("sameScene");

    // Any setScene call, even one that passes the scene already shown, drops the highlight and
    // clears the item's flag.
    QTest::newRow("no scene") << false;
    QTest::newRow("the same scene again") << true;
}

void TestSidePanel::newSceneForgetsTheHighlight()
{
    QFETCH(bool, sameScene);

    ThumbnailItem* const item = m_view->thumbnailItems().at(2);
    m_thumbnails->setHighlightedItem(item);

    m_thumbnails->setScene(sameScene ? m_view->thumbnailsScene() : nullptr);

    QCOMPARE(m_thumbnails->highlightedItem(), nullptr);
    QVERIFY(!item->isHighlighted());
}

// A reload deletes the thumbnail items and makes new ones in the same scene; the view must not
// reach the deleted item afterwards (an address sanitizer build reports it if it does).
void TestSidePanel::reloadForgetsTheDeletedItem()
{
    // QPointer compiles here only because ThumbnailItem derives from QObject; it turns null once
    // the item is deleted.
    const QPointer<ThumbnailItem> old = m_view->thumbnailItems().at(2);
    m_thumbnails->setHighlightedItem(old);
    QVERIFY(old->isHighlighted());

    QVERIFY(m_view->refresh());
    // Proves the refresh really deleted the old item, so the null check below covers a deleted
    // item.
    QVERIFY(old.isNull());
    QCOMPARE(m_thumbnails->highlightedItem(), nullptr);

    ThumbnailItem* const renewed = m_view->thumbnailItems().at(5);
    // The view must still accept items from the rebuilt scene after forgetting the old one.
    m_thumbnails->setHighlightedItem(renewed);
    QVERIFY(renewed->isHighlighted());
    QVERIFY(inSight(*m_thumbnails, renewed));
    m_thumbnails->setScene(nullptr);
    QVERIFY(!renewed->isHighlighted());
}

void TestSidePanel::rebuildEmitsNoTableSignals()
{
    QStandardItemModel source;
    fill(source, 4);
    SearchResultsTable table;
    table.setResults(entriesOf(source));
    table.setCurrentCell(1, 1);
    // Spies start after the first fill, so only the rebuild below can trigger them, even though
    // the current cell (1, 1) is affected by it.
    const auto spies = spyOnAllSignals(table);

    QList<SearchResultEntry> entries = entriesOf(source);
    // The table now holds source rows 1 to 3, so table row r points to source row r + 1 and page
    // 11 + r.
    entries.removeFirst();
    // Surrounding spaces must reach the cell and its tool tip unchanged.
    entries.first().text = QStringLiteral("  spaced text  ");
    table.setResults(entries);

    for (const auto& spy : spies) {
        QVERIFY2(spy->isEmpty(), spy->signal().constData());
    }
    QCOMPARE(table.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(table.item(row, 0)->text(), QString::number(entries.at(row).page));
        QCOMPARE(table.item(row, 1)->text(), entries.at(row).text);
        QCOMPARE(table.item(row, 1)->toolTip(), entries.at(row).text);
        QVERIFY(table.hasResultText(row));
        for (int column = 0; column < 2; ++column) {
            // Both columns carry the same persistent index under Qt::UserRole.
            QCOMPARE(indexOf(table.item(row, column)->data(Qt::UserRole)),
                     source.index(row + 1, 0));
        }
    }
}

void TestSidePanel::clickActivatesOnlyExistingResults_data()
{
    QTest::addColumn<int>("column");

    // Clicks on either column must activate the row's result.
    QTest::newRow("page") << 0;
    QTest::newRow("text") << 1;
}

void TestSidePanel::clickActivatesOnlyExistingResults()
{
    QFETCH(int, column);

    QStandardItemModel source;
    fill(source, 3);
    SearchResultsTable table;
    table.resize(200, 300);
    table.setResults(entriesOf(source));
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QSignalSpy activated(&table, &SearchResultsTable::resultActivated);
    const auto click = [&table, column](int row) {
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                          table.visualItemRect(table.item(row, column)).center());
    };

    click(1);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(indexOf(activated.takeFirst().at(0)), source.index(1, 0));

    // The result behind row 1 goes; the table does not know yet.
    source.removeRow(1);
    // The table holds its own entries and is not bound to the model, so its row count stays 3.
    QCOMPARE(table.rowCount(), 3);
    click(1);
    // Row 1's persistent index became invalid with the removal, so a click on it activates
    // nothing.
    QCOMPARE(activated.count(), 0);

    click(2);
    QCOMPARE(activated.count(), 1);
    // Row 2's index followed its result up to source row 1 and still activates.
    QCOMPARE(indexOf(activated.first().at(0)), source.index(1, 0));
}

void TestSidePanel::keyboardMovesDoNotActivate()
{
    QStandardItemModel source;
    fill(source, 5);
    SearchResultsTable table;
    table.resize(200, 300);
    table.setResults(entriesOf(source));
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.setFocus();
    table.setCurrentCell(0, 0);
    QSignalSpy activated(&table, &SearchResultsTable::resultActivated);

    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Down);
    // From row 2, Ctrl+End moves to the last row, 4, and Up then returns to 3.
    QTest::keyClick(&table, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&table, Qt::Key_Up);
    // Return moves nothing and activates nothing; only clicks activate.
    QTest::keyClick(&table, Qt::Key_Return);

    QCOMPARE(table.currentRow(), 3);
    QCOMPARE(activated.count(), 0);
}

void TestSidePanel::insertedRowsShowStandInsUntilTheirText()
{
    QStandardItemModel source;
    fill(source, 4);
    SearchResultsTable table;
    const QList<SearchResultEntry> entries = entriesOf(source);
    // Rows 0 and 3 first; the insert at position 1 below puts 1 and 2 between them, giving source
    // order 0 to 3.
    table.insertResults(0, {entries.at(0), entries.at(3)});
    const auto spies = spyOnAllSignals(table);

    table.insertResults(1, {entries.at(1), entries.at(2)});
    table.setResultText(2, QStringLiteral("own text"));
    // A row past the end is ignored: no new row and no signal.
    table.setResultText(7, QStringLiteral("no such row"));

    for (const auto& spy : spies) {
        QVERIFY2(spy->isEmpty(), spy->signal().constData());
    }
    QCOMPARE(table.rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(indexOf(table.item(row, 0)->data(Qt::UserRole)), source.index(row, 0));
        // Only row 2 received its own text; the other rows keep the text of their entries.
        QCOMPARE(table.hasResultText(row), row == 2);
    }
    QCOMPARE(table.item(1, 1)->text(), entries.at(1).text);
    QCOMPARE(table.item(2, 1)->text(), QStringLiteral("own text"));
    QCOMPARE(table.item(2, 1)->toolTip(), QStringLiteral("own text"));
}

void TestSidePanel::rowsInSightReachAScreenBelow()
{
    QStandardItemModel source;
    fill(source, 200);
    SearchResultsTable table;
    table.resize(200, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QPair<int, int> none = table.rowsInSight();
    // With no rows the range is empty, its first row past its last.
    QVERIFY(none.first > none.second);

    table.setResults(entriesOf(source));
    // Rows visible without scrolling: the row under the viewport's last pixel, plus one.
    const int shown = table.rowAt(table.viewport()->height() - 1) + 1;
    QVERIFY(shown > 3 && shown < 50);
    // The range covers the visible rows and one more screen below, e.g. with 15 rows shown it is
    // (0, 29).
    QCOMPARE(table.rowsInSight(), qMakePair(0, 2 * shown - 1));

    table.scrollToBottom();
    QCOMPARE(table.rowsInSight().second, 199);
    // At the bottom the range ends at the last row, 199, and starts within the last screen.
    QVERIFY(table.rowsInSight().first > 199 - shown);
}

void TestSidePanel::filterConsumesOnlyDragEvents_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("consumed");

    // Press, release and move, the events of a drag, are consumed; a double click and the enter
    // event below pass through.
    QTest::newRow("press") << int(QEvent::MouseButtonPress) << true;
    QTest::newRow("release") << int(QEvent::MouseButtonRelease) << true;
    QTest::newRow("move") << int(QEvent::MouseMove) << true;
    QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << false;
}

void TestSidePanel::filterConsumesOnlyDragEvents()
{
    QFETCH(int, type);
    QFETCH(bool, consumed);

    NoDragFilter splitter(Qt::Horizontal);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    QMouseEvent event(QEvent::Type(type), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Called directly, without installing the filter. Handle 1 lies between the two widgets, since
    // a splitter's handle 0 is never shown.
    QCOMPARE(splitter.eventFilter(splitter.handle(1), &event), consumed);

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QVERIFY(!splitter.eventFilter(splitter.handle(1), &enter));
}

void TestSidePanel::filteredHandleCannotBeDragged()
{
    NoDragFilter splitter(Qt::Horizontal);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(600, 200);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    // Leaves the handle room to move the drag's 150 pixels to the right.
    splitter.setSizes({100, 500});
    const QList<int> before = splitter.sizes();
    QSplitterHandle* const handle = splitter.handle(1);

    // Unfiltered, the same events move the handle.
    dragHandle(handle);
    // Without the filter the same events move the handle, so the filtered run below tests the
    // filter rather than the events.
    QVERIFY(splitter.sizes() != before);

    // Restores the layout recorded in before, so the filtered comparison starts from it.
    splitter.setSizes({100, 500});
    // The splitter filters its own handle, which is how it swallows drags.
    handle->installEventFilter(&splitter);
    dragHandle(handle);
    QCOMPARE(splitter.sizes(), before);
}

ZELMORA_TEST_MAIN(TestSidePanel)
#include "tst_sidepanel.moc"
