/*
 * Tests the document tab widget. It covers opening a PDF from a file or from bytes written to a
 * cache file, and the message boxes shown when opening or caching fails. It checks the
 * millisecond-stamped cache names, which gain a "-n" suffix when a name is taken. Toolbar commands
 * are dispatched by name through run() and judged by the DocumentView's state. The remaining tests
 * cover the side panel's splitter and the bookmark dialog. initTestCase makes a ten-page document
 * and a garbage file in one temporary folder shared by every test, and each test builds its own
 * tab.
 */
#include "main/bookmarkdialog.h"
#include "main/bookmarkstore.h"
#include "main/documenttabwidget.h"
#include "main/leftpanel.h"
#include "main/nodragfilter.h"
#include "main/thumbnailview.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"
#include "tests/viewer/pageitems.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/thumbnailitem.h"
#include "viewer/zoomsteps.h"

#include <functional>
#include <memory>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Page count of the document made in initTestCase; the data rows rely on it, for example lastPage
// expecting page 10.
constexpr int pages = 10;

QString cacheFolder()
{
    // Looked up on each call rather than stored, because the unwritable-cache test moves the
    // location through XDG_CACHE_HOME while it runs.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

// "kestrova_" with the milliseconds and an optional "-n" before ".pdf"; captures both numbers.
const QRegularExpression cacheName(QStringLiteral("^kestrova_(\\d+)(?:-(\\d+))?\\.pdf$"));

// The viewport's top as a fraction of the page item's full height.
qreal topWithinPage(const DocumentView& view, int page)
{
    // pageItems is zero-based, so page 3 is item 2.
    const PageItem* item = pageItems(view).at(page - 1);
    // Uses the uncropped rectangle mapped into scene coordinates, so the fraction counts from the
    // page's full height and compares with the viewport's top mapped the same way.
    const QRectF rect = item->mapRectToScene(item->uncroppedBoundingRect());
    // Example: viewport top at scene y 1250, page top 1000, page height 1000 gives (1250 - 1000) /
    // 1000 = 0.25; a viewport top above the page gives a negative value.
    return (view.mapToScene(view.viewport()->rect().topLeft()).y() - rect.top()) / rect.height();
}

// A toolbar command by name, with an argument after a blank where it takes one.
void run(DocumentTabWidget& tab, const QString& command)
{
    // "jumpToPage 7" splits into the name "jumpToPage" and the argument 7.
    const QStringList parts = command.split(QLatin1Char(' '));
    const QString name = parts.first();
    // A command without a blank gets 0, as does an argument that is not a number, since toInt
    // returns 0 on failure.
    const int argument = parts.size() > 1 ? parts.at(1).toInt() : 0;
    // Built anew on each call; the lambdas hold the tab by reference and live only during this
    // call.
    const QHash<QString, std::function<void()>> commands {
        {QStringLiteral("firstPage"),
         [&tab] {
             tab.firstPage();
         }},
        {QStringLiteral("lastPage"),
         [&tab] {
             tab.lastPage();
         }},
        {QStringLiteral("nextPage"),
         [&tab] {
             tab.nextPage();
         }},
        {QStringLiteral("previousPage"),
         [&tab] {
             tab.previousPage();
         }},
        {QStringLiteral("jumpToPage"),
         [&tab, argument] {
             tab.jumpToPage(argument);
         }},
        {QStringLiteral("rotateAllPages"),
         [&tab, argument] {
             // Any nonzero argument passes true, which the data rows label clockwise.
             tab.rotateAllPages(argument != 0);
         }},
        {QStringLiteral("zoomIn"),
         [&tab] {
             tab.zoomIn();
         }},
        {QStringLiteral("zoomOut"),
         [&tab] {
             tab.zoomOut();
         }},
        {QStringLiteral("originalSize"),
         [&tab] {
             tab.originalSize();
         }},
        {QStringLiteral("fitToWidth"),
         [&tab] {
             tab.fitToWidth();
         }},
        {QStringLiteral("setContinuousMode"),
         [&tab, argument] {
             tab.setContinuousMode(argument != 0);
         }},
        {QStringLiteral("setSinglePageLayout"),
         [&tab] {
             tab.setSinglePageLayout();
         }},
        {QStringLiteral("setTwoPagesLayout"),
         [&tab] {
             tab.setTwoPagesLayout();
         }},
    };
    // An unknown name fails the test with the command as the message, and run returns without
    // calling anything.
    QVERIFY2(commands.contains(name), qPrintable(command));
    commands.value(name)();
}

// Sends the event straight to the target, so event filters installed on the target see it first;
// the event's button is always the left one, while buttons gives the held state.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// The document tab: opening a PDF file or bytes through a cached file, the toolbar commands as
// the view observes them, the side panel's modes in the splitter and the bookmark dialog.
class TestDocumentTabWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void openPdfFileShowsTheDocument();
    void openFailuresShowTheOpenMessage_data();
    void openFailuresShowTheOpenMessage();
    void openPdfDataShowsAFreshCachedFile();
    void rapidCacheWritesGetFilesOfTheirOwn();
    void takenCacheNamesAreNotReplaced();
    void unwritableCacheShowsTheCacheMessage_data();
    void unwritableCacheShowsTheCacheMessage();

    void commandsReachTheView_data();
    void commandsReachTheView();
    void jumpToPageIsTrackedAndKeepsThePosition();
    void rotateCurrentPageRotatesTheCurrentPage_data();
    void rotateCurrentPageRotatesTheCurrentPage();

    void sidePanelModesSizeTheSplitter();
    void splitterHandleCannotBeDragged();
    void addBookmarkShowsTheDialogOverTheTab();

private:
    // Removed with its contents when the test object is destroyed; holds document.pdf and
    // garbage.pdf.
    QTemporaryDir m_folder;
    // Path of the ten-page document every test opens.
    QString m_path;
    // Path of a file that starts like a PDF but holds no document.
    QString m_garbagePath;
};

void TestDocumentTabWidget::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // An empty path here means the document could not be saved, and the setup fails.
    m_path = needlesDocument(pages).saveIn(m_folder.path(), QStringLiteral("document.pdf"));
    QVERIFY(!m_path.isEmpty());
    m_garbagePath = m_folder.filePath(QStringLiteral("garbage.pdf"));
    // Opening this file fails, both from the file and from its bytes, which the open-failure rows
    // use.
    QVERIFY(writeFile(m_garbagePath, QByteArray("%PDF-1.4\nnothing of a document follows\n")));
}

void TestDocumentTabWidget::openPdfFileShowsTheDocument()
{
    DocumentTabWidget tab;
    // The source path need not exist; the tab keeps it apart from the PDF it shows.
    const QString source = m_folder.filePath(QStringLiteral("report.djvu"));

    QVERIFY(tab.openPdfFile(source, m_path));

    QCOMPARE(tab.sourcePath(), source);
    QCOMPARE(tab.pdfPath(), m_path);
    DocumentView& view = *tab.documentView();
    QCOMPARE(view.numberOfPages(), pages);
    QCOMPARE(view.currentPage(), 1);
    // The left panel's thumbnail view shows the view's own thumbnails scene.
    QCOMPARE(tab.leftPanel()->thumbnailView()->scene(), view.thumbnailsScene());
    QCOMPARE(view.thumbnailItems().size(), pages);
    // The panel starts hidden in mode 0; showThumbnails switches it to mode 1.
    QCOMPARE(tab.leftPanelMode(), 0);
}

void TestDocumentTabWidget::openFailuresShowTheOpenMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asData");

    QTest::newRow("garbage file") << QStringLiteral("garbage.pdf") << false;
    QTest::newRow("missing file") << QStringLiteral("missing.pdf") << false;
    // The same garbage content, passed as bytes so it goes through the cache file first.
    QTest::newRow("garbage bytes") << QStringLiteral("garbage.pdf") << true;
}

void TestDocumentTabWidget::openFailuresShowTheOpenMessage()
{
    QFETCH(QString, file);
    QFETCH(bool, asData);

    const QString path = m_folder.filePath(file);
    const QString source = m_folder.filePath(QStringLiteral("source.djvu"));
    DocumentTabWidget tab;
    // Made before the open call so it records the title and text of the message box the failure
    // shows.
    const MessageBoxCloser closer;

    const bool opened
        = asData ? tab.openPdfData(source, readFile(path)) : tab.openPdfFile(source, path);

    QVERIFY(!opened);
    QCOMPARE(closer.titles(), QStringList {QStringLiteral("Open Failed")});
    QCOMPARE(closer.texts(), QStringList {QStringLiteral("Unable to open document.")});
    QCOMPARE(tab.sourcePath(), source);
    // Bytes are written to a cache file before the open fails, so pdfPath points into the cache
    // folder with the same bytes. A file keeps its given path even when it is missing.
    if (asData) {
        QCOMPARE(QFileInfo(tab.pdfPath()).absolutePath(), QDir(cacheFolder()).absolutePath());
        QCOMPARE(readFile(tab.pdfPath()), readFile(path));
    } else {
        QCOMPARE(tab.pdfPath(), path);
    }
}

void TestDocumentTabWidget::openPdfDataShowsAFreshCachedFile()
{
    const QByteArray bytes = readFile(m_path);
    const QString source = m_folder.filePath(QStringLiteral("delivered.djvu"));
    QStringList cached;
    // Two deliveries of the same bytes; each tab is destroyed at the end of its pass.
    for (int delivery = 0; delivery < 2; ++delivery) {
        DocumentTabWidget tab;
        QVERIFY(tab.openPdfData(source, bytes));
        QCOMPARE(tab.sourcePath(), source);
        const QFileInfo info(tab.pdfPath());
        QCOMPARE(info.absolutePath(), QDir(cacheFolder()).absolutePath());
        QVERIFY2(cacheName.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
        QCOMPARE(readFile(tab.pdfPath()), bytes);
        QCOMPARE(tab.documentView()->numberOfPages(), pages);
        cached.append(tab.pdfPath());
    }

    // Each delivery has a file of its own, and the closed tabs leave theirs behind.
    QVERIFY(cached.at(0) != cached.at(1));
    // Both files are still readable after their tabs are gone.
    for (const QString& path : std::as_const(cached)) {
        QCOMPARE(readFile(path), bytes);
    }
}

void TestDocumentTabWidget::rapidCacheWritesGetFilesOfTheirOwn()
{
    QList<QPair<QString, QByteArray>> written;
    // Sixty writes in a tight loop, many within one millisecond, so names must be made distinct.
    // Sizes differ: delivery 3 writes "3" 2992 times, and delivery 59 writes "59" 58824 times
    // (117648 bytes).
    for (int delivery = 0; delivery < 60; ++delivery) {
        const QByteArray bytes = QByteArray::number(delivery).repeated(1 + delivery * 997);
        written.append({DocumentTabWidget::writeCacheFile(bytes), bytes});
    }

    QSet<QString> paths;
    for (const auto& [path, bytes] : std::as_const(written)) {
        QVERIFY(!path.isEmpty());
        QVERIFY2(cacheName.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
        paths.insert(path);
    }
    // Equal sizes only if no two writes returned the same path.
    QCOMPARE(paths.size(), written.size());
    for (const auto& [path, bytes] : std::as_const(written)) {
        // Each file still holds its own bytes, so no later write overwrote an earlier one.
        QVERIFY2(readFile(path) == bytes, qPrintable(path));
    }
}

// Files for the next three seconds' names are there already, as if other deliveries had made
// them within the same milliseconds: each write goes beside them, none replaces them.
void TestDocumentTabWidget::takenCacheNamesAreNotReplaced()
{
    const QString folder = cacheFolder();
    // The cache folder may not exist yet, and the taken files need it.
    QVERIFY(QDir().mkpath(folder));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QStringList taken;
    // One taken file for each of the next 3000 milliseconds.
    for (qint64 milliseconds = now; milliseconds < now + 3000; ++milliseconds) {
        taken.append(QStringLiteral("%1/kestrova_%2.pdf").arg(folder).arg(milliseconds));
        QVERIFY(writeFile(taken.last(), QByteArray("shown by another tab")));
    }
    const qint64 lastTaken = now + 2999;

    QStringList written;
    // Writes "delivery 0", "delivery 1" and "delivery 2".
    for (int delivery = 0; delivery < 3; ++delivery) {
        written.append(
            DocumentTabWidget::writeCacheFile(QByteArray("delivery ") + char('0' + delivery)));
    }

    for (int delivery = 0; delivery < 3; ++delivery) {
        const QRegularExpressionMatch match
            = cacheName.match(QFileInfo(written.at(delivery)).fileName());
        QVERIFY2(match.hasMatch(), qPrintable(written.at(delivery)));
        // A stamp inside the taken range must carry a suffix of at least 1; an empty capture
        // converts to 0 and fails. A stamp after lastTaken needs no suffix.
        if (match.captured(1).toLongLong() <= lastTaken) {
            QVERIFY2(match.captured(2).toInt() >= 1, qPrintable(written.at(delivery)));
        }
        QCOMPARE(readFile(written.at(delivery)), QByteArray("delivery ") + char('0' + delivery));
    }
    // The taken files keep their content and are removed; the written files stay in the cache.
    for (const QString& path : std::as_const(taken)) {
        QVERIFY2(readFile(path) == "shown by another tab", qPrintable(path));
        QFile::remove(path);
    }
}

void TestDocumentTabWidget::unwritableCacheShowsTheCacheMessage_data()
{
    QTest::addColumn<QString>("cacheHome");
    QTest::addColumn<bool>("needsUser");

    // A file where the cache folder's parent should be: no one can make the folder.
    QTest::newRow("parent is a file") << QStringLiteral("plain-file") << false;
    // Needs a non-root user, because root can write into a read-only folder.
    QTest::newRow("read-only parent") << QStringLiteral("read-only") << true;
}

void TestDocumentTabWidget::unwritableCacheShowsTheCacheMessage()
{
    QFETCH(QString, cacheHome);
    QFETCH(bool, needsUser);

    // geteuid is 0 for root, whose writes ignore the folder's permissions, so the row could not
    // fail to write.
    if (needsUser && geteuid() == 0) {
        QSKIP("root writes into read-only folders");
    }
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString path = home.filePath(cacheHome);
    if (cacheHome == QLatin1String("plain-file")) {
        QVERIFY(writeFile(path, "not a folder"));
    } else {
        QVERIFY(QDir().mkpath(path));
        // Owner read and execute without write, so no cache folder can be made inside it.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray previousCacheHome = qgetenv("XDG_CACHE_HOME");
    // On Unix, QStandardPaths takes CacheLocation from XDG_CACHE_HOME.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path));
    // Runs even when a check returns early. It restores the variable and gives back write
    // permission so the temporary folder can be removed.
    const auto restore = qScopeGuard([&]() {
        qputenv("XDG_CACHE_HOME", previousCacheHome);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Confirms the redirect took effect, so nothing below writes into the real cache.
    QVERIFY(cacheFolder().startsWith(path));

    // Failure to write shows as an empty path.
    QCOMPARE(DocumentTabWidget::writeCacheFile(readFile(m_path)), QString());
    DocumentTabWidget tab;
    const MessageBoxCloser closer;
    QVERIFY(!tab.openPdfData(m_folder.filePath(QStringLiteral("source.djvu")), readFile(m_path)));

    QCOMPARE(closer.titles(), QStringList {QStringLiteral("Open Failed")});
    QCOMPARE(closer.texts(), QStringList {QStringLiteral("Unable to create cached PDF file.")});
    // Unlike an open failure, a cache failure leaves both paths empty.
    QCOMPARE(tab.sourcePath(), QString());
    QCOMPARE(tab.pdfPath(), QString());
}

void TestDocumentTabWidget::commandsReachTheView_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("scaleMode");
    // NaN for the factor the view opened with.
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("layoutMode");
    QTest::addColumn<bool>("continuous");

    // Marks rows whose command leaves the opening factor unchanged.
    const qreal opened = qQNaN();
    // Steps run before the command so it has something to move from, such as page 5 for nextPage
    // and previousPage.
    const QStringList atPage5 {QStringLiteral("jumpToPage 5")};
    const QStringList atScale1 {QStringLiteral("originalSize")};
    QTest::newRow("first page") << atPage5 << "firstPage" << 1 << 2 << opened << 0 << 0 << true;
    QTest::newRow("last page") << QStringList() << "lastPage" << 10 << 2 << opened << 0 << 0
                               << true;
    QTest::newRow("next page") << atPage5 << "nextPage" << 6 << 2 << opened << 0 << 0 << true;
    QTest::newRow("previous page")
        << atPage5 << "previousPage" << 4 << 2 << opened << 0 << 0 << true;
    QTest::newRow("jump to page") << QStringList() << "jumpToPage 7" << 7 << 2 << opened << 0 << 0
                                  << true;
    QTest::newRow("rotate all clockwise")
        << QStringList() << "rotateAllPages 1" << 1 << 2 << opened << 1 << 0 << true;
    QTest::newRow("rotate all counter-clockwise")
        << QStringList() << "rotateAllPages 0" << 1 << 2 << opened << 3 << 0 << true;
    QTest::newRow("zoom in") << atScale1 << "zoomIn" << 1 << 0 << zoomedIn(1.0) << 0 << 0 << true;
    QTest::newRow("zoom out") << atScale1 << "zoomOut" << 1 << 0 << zoomedOut(1.0) << 0 << 0
                              << true;
    QTest::newRow("original size") << QStringList {QStringLiteral("fitToWidth")} << "originalSize"
                                   << 1 << 0 << 1.0 << 0 << 0 << true;
    QTest::newRow("fit to width") << QStringList() << "fitToWidth" << 1 << 1 << opened << 0 << 0
                                  << true;
    // Leaving continuous mode keeps the page the view was on.
    QTest::newRow("page by page") << atPage5 << "setContinuousMode 0" << 5 << 2 << opened << 0 << 0
                                  << false;
    // From page 1, switching continuous mode off and then on expects page 1 again.
    QTest::newRow("continuous again")
        << QStringList {QStringLiteral("setContinuousMode 0")} << "setContinuousMode 1" << 1 << 2
        << opened << 0 << 0 << true;
    QTest::newRow("two pages") << QStringList() << "setTwoPagesLayout" << 1 << 2 << opened << 0 << 1
                               << true;
    QTest::newRow("single page") << QStringList {QStringLiteral("setTwoPagesLayout")}
                                 << "setSinglePageLayout" << 1 << 2 << opened << 0 << 0 << true;
}

void TestDocumentTabWidget::commandsReachTheView()
{
    QFETCH(QStringList, before);
    QFETCH(QString, command);
    QFETCH(int, page);
    QFETCH(int, scaleMode);
    QFETCH(qreal, scaleFactor);
    QFETCH(int, rotation);
    QFETCH(int, layoutMode);
    QFETCH(bool, continuous);

    const auto tab = openShownTab(m_path);
    QVERIFY(tab);
    const DocumentView& view = *tab->documentView();
    // Read before any step, so NaN rows compare against the factor the tab opened with.
    const qreal openedFactor = view.scaleFactor();
    for (const QString& step : std::as_const(before)) {
        run(*tab, step);
    }
    run(*tab, command);

    QCOMPARE(view.currentPage(), page);
    QCOMPARE(int(view.scaleMode()), scaleMode);
    // QCOMPARE on qreal compares fuzzily, so a factor computed by the view matches the same
    // expression in the data row.
    QCOMPARE(view.scaleFactor(), qIsNaN(scaleFactor) ? openedFactor : scaleFactor);
    QCOMPARE(int(view.rotation()), rotation);
    QCOMPARE(int(view.layoutMode()), layoutMode);
    QCOMPARE(view.continuousMode(), continuous);
}

void TestDocumentTabWidget::jumpToPageIsTrackedAndKeepsThePosition()
{
    const auto tab = openShownTab(m_path);
    QVERIFY(tab);
    DocumentView& view = *tab->documentView();
    // At the original size a page is taller than the viewport, so a position within it shows.
    tab->originalSize();
    // The last argument places the viewport's top a quarter down page 3, as the next check
    // confirms.
    view.jumpToPage(3, false, 0.0, 0.25);
    QVERIFY(qAbs(topWithinPage(view, 3) - 0.25) < 0.01);
    // A jump made on the view directly leaves no back history here.
    QVERIFY(!view.canJumpBackward());

    // The tab's jump is recorded in the history and keeps the quarter-page offset on page 7.
    tab->jumpToPage(7);

    QCOMPARE(view.currentPage(), 7);
    // Within 0.01 of the fraction the view had on page 3.
    QVERIFY2(qAbs(topWithinPage(view, 7) - 0.25) < 0.01,
             qPrintable(QString::number(topWithinPage(view, 7))));
    QVERIFY(view.canJumpBackward());
    view.jumpBackward();
    QCOMPARE(view.currentPage(), 3);
}

void TestDocumentTabWidget::rotateCurrentPageRotatesTheCurrentPage_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<int>("rotation");

    QTest::newRow("clockwise") << true << 1;
    QTest::newRow("counter-clockwise") << false << 3;
}

void TestDocumentTabWidget::rotateCurrentPageRotatesTheCurrentPage()
{
    QFETCH(bool, clockwise);
    QFETCH(int, rotation);

    const auto tab = openShownTab(m_path);
    QVERIFY(tab);
    DocumentView& view = *tab->documentView();
    // Zoomed out, the next page shows below the current one, and the pointer rests on it.
    tab->zoomOut();
    tab->zoomOut();
    tab->jumpToPage(4);
    // Item 4 is page 5, the page after the current page 4.
    const PageItem* next = pageItems(view).at(4);
    // The visible part of page 5 in viewport coordinates; its centre is where the pointer goes.
    const QRect nextInSight = view.mapFromScene(next->sceneBoundingRect())
                                  .boundingRect()
                                  .intersected(view.viewport()->rect());
    QVERIFY(!nextInSight.isEmpty());
    // The pointer rests on page 5, yet only page 4 (index 3) is expected to turn, so the page
    // under the pointer does not choose the rotated page.
    QTest::mouseMove(view.viewport(), nextInSight.center());

    tab->rotateCurrentPage(clockwise);

    const QList<PageItem*> items = pageItems(view);
    for (int index = 0; index < items.size(); ++index) {
        QCOMPARE(int(items.at(index)->renderParameters().rotation()), index == 3 ? rotation : 0);
    }
    QCOMPARE(view.currentPage(), 4);
    // The view-wide rotation stays 0, unlike after rotateAllPages.
    QCOMPARE(int(view.rotation()), 0);
}

void TestDocumentTabWidget::sidePanelModesSizeTheSplitter()
{
    const auto tab = openShownTab(m_path);
    QVERIFY(tab);
    // Found among the tab's children; sizes() and handle() show it is a splitter.
    const NoDragFilter* splitter = tab->findChild<NoDragFilter*>();
    QVERIFY(splitter);
    // While the panel is hidden, the panel's size and the handle's width are both 0.
    QCOMPARE(splitter->sizes().at(0), 0);
    QCOMPARE(splitter->handleWidth(), 0);
    // Moving to page 6 first lets the highlight check show that thumbnails follow the current
    // page, at index 5.
    tab->jumpToPage(6);

    tab->showThumbnails();
    QCOMPARE(tab->leftPanelMode(), 1);
    // The panel's fixed width wins over the width the tab asks for.
    QCOMPARE(splitter->sizes().at(0), 200);
    QCOMPARE(tab->leftPanel()->thumbnailView()->highlightedItem(),
             tab->documentView()->thumbnailItems().at(5));

    tab->hideLeftPanel();
    QCOMPARE(tab->leftPanelMode(), 0);
    QCOMPARE(splitter->sizes().at(0), 0);
}

void TestDocumentTabWidget::splitterHandleCannotBeDragged()
{
    const auto tab = openShownTab(m_path);
    QVERIFY(tab);
    NoDragFilter* splitter = tab->findChild<NoDragFilter*>();
    // Handle 1 lies between the panel and the view; a splitter does not show its first handle.
    QSplitterHandle* const handle = splitter->handle(1);
    // The arrow cursor replaces the usual split cursor.
    QCOMPARE(handle->cursor().shape(), Qt::ArrowCursor);
    const QList<int> before = splitter->sizes();

    // Starts at the handle's left edge, halfway down.
    const QPoint start(0, handle->height() / 2);
    // Press, a 300-pixel move right, then release; sendEvent passes each through the filter
    // installed on the handle.
    sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, start + QPoint(300, 0), Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, start + QPoint(300, 0), Qt::NoButton);
    QCOMPARE(splitter->sizes(), before);

    // The same drag reaches a handle without the filter.
    handle->removeEventFilter(splitter);
    sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, start + QPoint(300, 0), Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, start + QPoint(300, 0), Qt::NoButton);
    // The changed sizes show the drag was large enough to act, so the unchanged sizes above come
    // from the filter.
    QVERIFY(splitter->sizes() != before);
}

void TestDocumentTabWidget::addBookmarkShowsTheDialogOverTheTab()
{
    const auto tab = std::make_unique<DocumentTabWidget>();
    // A fixed size, so the dialog's geometry can be compared with the tab's rectangle.
    tab->resize(900, 600);
    // The source name's text before its first dot, "annual", becomes the proposed bookmark name.
    QVERIFY(tab->openPdfFile(m_folder.filePath(QStringLiteral("annual.report.djvu")), m_path));
    tab->show();
    // Waits until the window is shown so geometries are laid out.
    QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    tab->jumpToPage(4);

    tab->addBookmark();

    // Becomes null once the dialog is deleted.
    const QPointer<BookmarkDialog> dialog = tab->findChild<BookmarkDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // A child widget covering the whole tab rather than a window of its own.
    QVERIFY(!dialog->isWindow());
    QCOMPARE(dialog->geometry(), tab->rect());
    // The dialog proposes the file name's first part and the page as the bookmark's name.
    const QLineEdit* name = dialog->findChild<QLineEdit*>();
    QVERIFY(name);
    // The first part of the file name, then the current page 4.
    QCOMPARE(name->text(), QStringLiteral("annual_4"));

    dialog->close();
    // Closing the dialog deletes it, which the guarded pointer shows by turning null within the
    // timeout.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), zelmora::Test::tryTimeoutMs);
    // Closing without accepting stores no bookmark.
    QVERIFY(BookmarkStore::load(BookmarkStore::filePrefix()).isEmpty());
}

// Supplies the test program's main function.
ZELMORA_TEST_MAIN(TestDocumentTabWidget)
#include "tst_documenttabwidget.moc"
