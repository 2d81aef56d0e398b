#include "common/workpool.h"
#include "main/documenttabwidget.h"
#include "main/leftpanel.h"
#include "main/nodragfilter.h"
#include "main/searchresultstable.h"
#include "main/thumbnailview.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"
#include "tests/viewer/viewsearchsupport.h"
#include "viewer/documentview.h"
#include "viewer/searchmodel.h"

#include <memory>

#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

constexpr int crowdedPages = 100;
const QString noTextInformation = QStringLiteral("This document does not contain searchable text.");

// Lets the signals of a run that was cancelled or superseded arrive, queued or still to come: the
// runs are the search pool's only jobs.
void letSearchSignalsArrive()
{
    QTRY_COMPARE_WITH_TIMEOUT(searchPool()->activeThreadCount(), 0, searchInTabTimeout);
    QCoreApplication::sendPostedEvents();
}

// Starts a search in the crowded document and waits until the table shows some of its results
// while the search still runs.
bool searchShowingFirstResults(DocumentTabWidget& tab)
{
    tab.startSearch(QStringLiteral("alpha"));
    const SearchResultsTable& table = *tab.leftPanel()->resultsTable();
    return QTest::qWaitFor([&table]() { return table.rowCount() > 0; }, searchInTabTimeout)
        && searchPool()->activeThreadCount() > 0;
}

int splitterPanelWidth(const DocumentTabWidget& tab)
{
    return tab.findChild<NoDragFilter*>()->sizes().at(0);
}

} // namespace

// The tab's search commands: the text as typed reaches the view, a blank text clears, the
// information about a document without text once per search, activation of a result, and tabs
// closed while their view searches or shows results.
class TestDocumentTabSearchCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void searchTextReachesTheViewWithItsBlanks();
    void blankTextClearsTheSearch_data();
    void blankTextClearsTheSearch();
    void informationOnlyForDocumentsWithoutText_data();
    void informationOnlyForDocumentsWithoutText();
    void informationOncePerStartedSearch();
    void cancelledSearchesNeverInform_data();
    void cancelledSearchesNeverInform();
    void activatingAResultMovesTheView();
    void closingATabIsSafe_data();
    void closingATabIsSafe();

private:
    QTemporaryDir m_folder;
    QString m_longPath;
    QString m_crowdedPath;
    QString m_textlessPath;
};

void TestDocumentTabSearchCommands::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_longPath = needlesDocument(300).saveIn(m_folder.path(), QStringLiteral("long.pdf"));
    m_crowdedPath
        = crowdedDocument(crowdedPages).saveIn(m_folder.path(), QStringLiteral("crowded.pdf"));
    m_textlessPath = textlessDocument(20).saveIn(m_folder.path(), QStringLiteral("textless.pdf"));
    QVERIFY(!m_longPath.isEmpty() && !m_crowdedPath.isEmpty() && !m_textlessPath.isEmpty());
}

void TestDocumentTabSearchCommands::cleanup()
{
    QCOMPARE(SearchModel::instance()->rowCount(), 0);
}

void TestDocumentTabSearchCommands::searchTextReachesTheViewWithItsBlanks()
{
    const auto tab = openShownTab(m_longPath);
    QVERIFY(tab);
    QCOMPARE(splitterPanelWidth(*tab), 0);

    QVERIFY(searchInTab(*tab, QStringLiteral("  needle 7.2 ")));

    QCOMPARE(tab->documentView()->searchText(), QStringLiteral("  needle 7.2 "));
    QVERIFY(!tab->documentView()->searchMatchCase());
    QVERIFY(!tab->documentView()->searchWholeWords());
    QCOMPARE(tab->leftPanelMode(), 2);
    QCOMPARE(splitterPanelWidth(*tab), 200);
}

void TestDocumentTabSearchCommands::blankTextClearsTheSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hideFirst");
    QTest::addColumn<int>("mode");

    QTest::newRow("blanks") << QStringLiteral("   ") << false << 1;
    QTest::newRow("tabs and line breaks, panel hidden") << QStringLiteral("\t\n ") << true << 0;
    QTest::newRow("empty") << QString() << false << 1;
    // No text: the clear command itself.
    QTest::newRow("clear command") << QStringLiteral("(clear)") << false << 1;
    QTest::newRow("clear command, panel hidden") << QStringLiteral("(clear)") << true << 0;
}

// The search is still running when it is cleared: nothing of it reaches the model or the table
// afterwards.
void TestDocumentTabSearchCommands::blankTextClearsTheSearch()
{
    QFETCH(QString, text);
    QFETCH(bool, hideFirst);
    QFETCH(int, mode);

    const auto tab = openShownTab(m_crowdedPath);
    QVERIFY(tab);
    const DocumentView& view = *tab->documentView();
    QVERIFY(searchShowingFirstResults(*tab));
    if (hideFirst) {
        tab->hideLeftPanel();
    }
    const MessageBoxCloser closer;

    if (text == QLatin1String("(clear)")) {
        tab->clearSearch();
    } else {
        tab->startSearch(text);
    }

    QVERIFY(view.searchWasCanceled());
    QVERIFY(!viewRowOf(&view).isValid());
    QCOMPARE(tab->leftPanelMode(), mode);
    QCOMPARE(tab->leftPanel()->findChild<QStackedWidget*>()->currentWidget(),
             tab->leftPanel()->thumbnailView());
    QCOMPARE(tab->leftPanel()->resultsTable()->rowCount(), 0);
    letSearchSignalsArrive();
    QVERIFY(!viewRowOf(&view).isValid());
    QCOMPARE(tab->leftPanel()->resultsTable()->rowCount(), 0);
    QCOMPARE(closer.texts(), QStringList());
}

void TestDocumentTabSearchCommands::informationOnlyForDocumentsWithoutText_data()
{
    QTest::addColumn<bool>("textless");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("informations");

    QTest::newRow("no text, nothing found") << true << QStringLiteral("word") << 1;
    QTest::newRow("no text, blanks around the term") << true << QStringLiteral(" word  ") << 1;
    QTest::newRow("text, nothing found") << false << QStringLiteral("absent") << 0;
    QTest::newRow("text, results") << false << QStringLiteral("needle") << 0;
}

void TestDocumentTabSearchCommands::informationOnlyForDocumentsWithoutText()
{
    QFETCH(bool, textless);
    QFETCH(QString, text);
    QFETCH(int, informations);

    const auto tab = openShownTab(textless ? m_textlessPath : m_longPath);
    QVERIFY(tab);
    const MessageBoxCloser closer;

    QVERIFY(searchInTab(*tab, text));

    QTRY_COMPARE_WITH_TIMEOUT(closer.texts().size(), informations, zelmora::Test::tryTimeoutMs);
    QCOMPARE(closer.titles(), QStringList(informations, QStringLiteral("Search")));
    QCOMPARE(closer.texts(), QStringList(informations, noTextInformation));
}

// A second report of the same search's end shows nothing; each search the user starts informs
// again, also for the same term.
void TestDocumentTabSearchCommands::informationOncePerStartedSearch()
{
    const auto tab = openShownTab(m_textlessPath);
    QVERIFY(tab);
    DocumentView& view = *tab->documentView();
    const MessageBoxCloser closer;

    QVERIFY(searchInTab(*tab, QStringLiteral("word")));
    QTRY_COMPARE_WITH_TIMEOUT(closer.texts().size(), 1, zelmora::Test::tryTimeoutMs);
    emit view.searchFinished();
    QTest::qWait(100);
    QCOMPARE(closer.texts().size(), 1);

    QVERIFY(searchInTab(*tab, QStringLiteral("word")));
    QTRY_COMPARE_WITH_TIMEOUT(closer.texts().size(), 2, zelmora::Test::tryTimeoutMs);
    QVERIFY(searchInTab(*tab, QStringLiteral("other")));
    QTRY_COMPARE_WITH_TIMEOUT(closer.texts().size(), 3, zelmora::Test::tryTimeoutMs);
    QCOMPARE(closer.texts(), QStringList(3, noTextInformation));
}

void TestDocumentTabSearchCommands::cancelledSearchesNeverInform_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("informations");

    QTest::newRow("cleared") << QStringLiteral("(clear)") << 0;
    QTest::newRow("blanks") << QStringLiteral("  ") << 0;
    // Only the search that replaced it ends.
    QTest::newRow("superseded") << QStringLiteral("other") << 1;
}

void TestDocumentTabSearchCommands::cancelledSearchesNeverInform()
{
    QFETCH(QString, then);
    QFETCH(int, informations);

    const auto tab = openShownTab(m_textlessPath);
    QVERIFY(tab);
    const MessageBoxCloser closer;

    tab->startSearch(QStringLiteral("word"));
    if (then == QLatin1String("(clear)")) {
        tab->clearSearch();
    } else {
        tab->startSearch(then);
    }
    letSearchSignalsArrive();

    // After the replacing search ends, the document's text is checked on the thread pool before
    // the message shows: a busy machine may not have done that yet.
    QTRY_COMPARE_WITH_TIMEOUT(closer.texts().size(), informations, zelmora::Test::tryTimeoutMs);
}

void TestDocumentTabSearchCommands::activatingAResultMovesTheView()
{
    const auto tab = openShownTab(m_longPath);
    QVERIFY(tab);
    DocumentView& view = *tab->documentView();
    SearchResultsTable& table = *tab->leftPanel()->resultsTable();
    QVERIFY(searchInTab(*tab, QStringLiteral("needle")));
    QCOMPARE(view.currentPage(), 1);
    const QList<QTableWidgetItem*> onPage
        = table.findItems(QStringLiteral("150"), Qt::MatchExactly);
    QCOMPARE(onPage.size(), 3);
    QTableWidgetItem* const row = table.item(onPage.at(1)->row(), 1);
    table.scrollToItem(row);

    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(row).center());

    QCOMPARE(view.currentPage(), 150);
    const std::optional<QRectF> highlight = visibleHighlightOf(view);
    QVERIFY(highlight);
    const QModelIndex result = row->data(Qt::UserRole).value<QPersistentModelIndex>();
    QCOMPARE(*highlight, result.data(SearchModel::ResultRectRole).toRectF());

    // An index that is not valid, or no longer, moves nothing.
    view.jumpToPage(20);
    const QPersistentModelIndex gone = result;
    emit tab->leftPanel()->searchResultActivated(QPersistentModelIndex());
    QCOMPARE(view.currentPage(), 20);
    view.clearResults();
    QVERIFY(!gone.isValid());
    emit tab->leftPanel()->searchResultActivated(gone);
    QCOMPARE(view.currentPage(), 20);
}

void TestDocumentTabSearchCommands::closingATabIsSafe_data()
{
    QTest::addColumn<bool>("whileSearching");
    QTest::addColumn<bool>("besideAnotherTab");

    QTest::newRow("while searching") << true << false;
    QTest::newRow("results shown") << false << false;
    QTest::newRow("while searching, beside another tab") << true << true;
    QTest::newRow("results shown, beside another tab") << false << true;
}

// The view removes its results while the tab goes; the other tab's table keeps following the
// model, whose rows for the closed view are gone.
void TestDocumentTabSearchCommands::closingATabIsSafe()
{
    QFETCH(bool, whileSearching);
    QFETCH(bool, besideAnotherTab);

    std::unique_ptr<DocumentTabWidget> other;
    if (besideAnotherTab) {
        other = openShownTab(m_longPath);
        QVERIFY(other);
        QVERIFY(searchInTab(*other, QStringLiteral("needle")));
    }
    auto tab = openShownTab(whileSearching ? m_crowdedPath : m_longPath);
    QVERIFY(tab);
    const SearchView* const closed = tab->documentView();
    if (whileSearching) {
        QVERIFY(searchShowingFirstResults(*tab));
    } else {
        QVERIFY(searchInTab(*tab, QStringLiteral("needle")));
    }

    tab.reset();

    QVERIFY(!viewRowOf(closed).isValid());
    // Signals the search thread queued for the closed view go nowhere.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!viewRowOf(closed).isValid());
    if (other) {
        QCOMPARE(tableMismatch(*other->leftPanel()->resultsTable(), *other->documentView()),
                 QString());
        QCOMPARE(other->leftPanel()->resultsTable()->rowCount(), 900);
    }
}

ZELMORA_TEST_MAIN(TestDocumentTabSearchCommands)
#include "tst_documenttabsearchcommands.moc"
