#include "tests/support/pdfbuilder.h"
#include "tests/support/scopedsettings.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/pageitems.h"
#include "tests/viewer/signallog.h"
#include "viewer/documentview.h"
#include "viewer/outlineroles.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/thumbnailitem.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSaveFile>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

using OutlineItem = PdfBuilder::OutlineItem;
using Destination = PdfBuilder::Destination;

constexpr int autoRefreshTimeout = 100;

// Pages of growing text, so that sizes differ.
PdfBuilder pagesDocument(int pages)
{
    PdfBuilder builder;
    for (int page = 0; page < pages; ++page) {
        builder.addPage();
        builder.addText(page, QPointF(72, 72), 12,
                        QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
    }
    return builder;
}

// Writes the file in place in a few pieces, each a change that the file watcher can report.
bool rewriteInPieces(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const qsizetype piece = contents.size() / 3 + 1;
    for (qsizetype start = 0; start < contents.size(); start += piece) {
        if (file.write(contents.mid(start, piece)) < 0 || !file.flush()) {
            return false;
        }
    }
    return true;
}

// Replaces the file as saving programs do: a new file renamed over the old one.
bool replace(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size()
        && file.commit();
}

// Automatic reloading with a short delay. A view reads the delay when it is made and whether to
// watch when it opens a file.
QVariantHash autoRefreshSettings()
{
    return {{QStringLiteral("documentView/autoRefresh"), true},
            {QStringLiteral("documentView/autoRefreshTimeout"), autoRefreshTimeout}};
}

// The row of the outline found by following the titles from the top level; invalid when a title
// is missing.
QModelIndex outlineIndex(const QAbstractItemModel* model, const QStringList& titles)
{
    QModelIndex parent;
    for (const QString& title : titles) {
        QModelIndex found;
        for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data().toString() == title) {
                found = index;
            }
        }
        if (!found.isValid()) {
            return {};
        }
        parent = found;
    }
    return parent;
}

bool isExpanded(const QAbstractItemModel* model, const QStringList& titles)
{
    return outlineIndex(model, titles).data(ExpansionRole).toBool();
}

OutlineItem section(const QString& title, int page, const QList<OutlineItem>& children = {})
{
    Destination destination;
    destination.page = page;
    return OutlineItem {title, destination, children, {}};
}

QStringList propertyRows(const QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        rows.append(model->index(row, 0).data().toString() + QLatin1String(": ")
                    + model->index(row, 1).data().toString());
    }
    return rows;
}

void attachTester(QAbstractItemModel* model)
{
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 model);
}

} // namespace

// Reloading the open file in place (refresh): the current page is kept within the new page count,
// the history and the expanded outline sections survive, and a file that no longer loads leaves
// the document as it was. Automatic reloading, with the stored settings on and a short delay: a
// burst of changes to the file reloads once after the delay, a file replaced by a save stays
// watched, and a deleted file marks the view modified and keeps its document.
class TestDocumentViewRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void refreshKeepsPlace_data();
    void refreshKeepsPlace();
    void refreshKeepsExpandedSections();
    void failedRefreshKeepsDocument_data();
    void failedRefreshKeepsDocument();

    void autoRefreshReloadsChangesOnce();
    void autoRefreshMarksADeletedFileModified();

private:
    QString writePages(int pages, const QByteArray& pageLayout = {});
    QString writeWatchedFile();

    QTemporaryDir m_directory;
    QString m_path;
};

void TestDocumentViewRefresh::initTestCase()
{
    QVERIFY(m_directory.isValid());
    m_path = m_directory.filePath(QStringLiteral("changing.pdf"));
}

// Rewrites the one file of the refresh tests.
QString TestDocumentViewRefresh::writePages(int pages, const QByteArray& pageLayout)
{
    PdfBuilder builder = pagesDocument(pages);
    builder.setPageLayout(pageLayout);
    return builder.save(m_path) ? m_path : QString();
}

// A new file of three pages for the automatic reloading tests, put in place as a save does.
QString TestDocumentViewRefresh::writeWatchedFile()
{
    const QString path = m_directory.filePath(QStringLiteral("watched.pdf"));
    QFile::remove(path);
    return replace(path, pagesDocument(3).toPdf()) ? path : QString();
}

void TestDocumentViewRefresh::refreshKeepsPlace_data()
{
    QTest::addColumn<int>("pagesBefore");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("pagesAfter");
    QTest::addColumn<int>("currentAfter");

    QTest::newRow("shrunk below the current page") << 10 << 7 << 4 << 4;
    QTest::newRow("shrunk to the current page") << 10 << 7 << 7 << 7;
    QTest::newRow("grown") << 10 << 7 << 12 << 7;
    QTest::newRow("shrunk to one page") << 3 << 2 << 1 << 1;
}

void TestDocumentViewRefresh::refreshKeepsPlace()
{
    QFETCH(int, pagesBefore);
    QFETCH(int, current);
    QFETCH(int, pagesAfter);
    QFETCH(int, currentAfter);

    DocumentView view;
    view.resize(800, 600);
    view.show();
    QVERIFY(view.open(writePages(pagesBefore)));
    view.jumpToPage(current);
    QCOMPARE(view.currentPage(), current);
    QVERIFY(view.canJumpBackward());
    const LayoutMode layoutMode = view.layoutMode();
    const bool continuousMode = view.continuousMode();

    // The new file's display preferences do not apply on a reload.
    QVERIFY(!writePages(pagesAfter, "TwoColumnRight").isEmpty());
    SignalLog log(&view, DocumentView::staticMetaObject);
    QVERIFY(view.refresh());

    const QStringList expected {QStringLiteral("documentChanged()"),
                                QStringLiteral("numberOfPagesChanged(%1)").arg(pagesAfter),
                                QStringLiteral("currentPageChanged(%1,false)").arg(currentAfter)};
    QCOMPARE(log.entries(), expected);
    QCOMPARE(view.numberOfPages(), pagesAfter);
    QCOMPARE(view.currentPage(), currentAfter);
    QVERIFY(view.canJumpBackward());
    QVERIFY(!view.canJumpForward());
    QCOMPARE(view.layoutMode(), layoutMode);
    QCOMPARE(view.continuousMode(), continuousMode);
    QCOMPARE(pageItems(view).size(), pagesAfter);
    QCOMPARE(view.thumbnailItems().size(), pagesAfter);
    QCOMPARE(view.thumbnailsScene()->items().size(), pagesAfter);
    QVERIFY(pageItems(view).at(currentAfter - 1)->isVisible());

    // The properties describe the file as it is now, as they do in a view that opens it anew.
    DocumentView fresh;
    QVERIFY(fresh.open(m_path));
    QCOMPARE(propertyRows(view.propertiesModel()), propertyRows(fresh.propertiesModel()));

    // The kept history still leads back to the page left.
    view.jumpBackward();
    QCOMPARE(view.currentPage(), 1);
}

void TestDocumentViewRefresh::refreshKeepsExpandedSections()
{
    PdfBuilder before;
    PdfBuilder after;
    for (int page = 0; page < 4; ++page) {
        before.addPage();
        after.addPage();
    }
    before.setOutline(
        {section(QStringLiteral("Part One"), 1,
                 {section(QStringLiteral("Intro"), 1, {section(QStringLiteral("Detail"), 2)})}),
         section(QStringLiteral("Part Two"), 3, {section(QStringLiteral("Body"), 3)}),
         section(QStringLiteral("Appendix"), 4, {section(QStringLiteral("A"), 4)})});
    // Part One keeps its titles but moves; Part Two is renamed; Appendix stays but was collapsed.
    after.setOutline(
        {section(QStringLiteral("Preface"), 1, {section(QStringLiteral("Why"), 1)}),
         section(QStringLiteral("Part One"), 2,
                 {section(QStringLiteral("Intro"), 2, {section(QStringLiteral("Detail"), 3)})}),
         section(QStringLiteral("Chapter 2"), 3, {section(QStringLiteral("Body"), 3)}),
         section(QStringLiteral("Appendix"), 4, {section(QStringLiteral("A"), 4)})});
    QVERIFY(before.save(m_path));

    DocumentView view;
    QVERIFY(view.open(m_path));
    QAbstractItemModel* outline = view.outlineModel();
    attachTester(outline);
    const QList<QStringList> expanded {{QStringLiteral("Part One")},
                                       {QStringLiteral("Part One"), QStringLiteral("Intro")},
                                       {QStringLiteral("Part Two")}};
    for (const QStringList& titles : expanded) {
        const QModelIndex index = outlineIndex(outline, titles);
        QVERIFY(index.isValid());
        QVERIFY(outline->setData(index, true, ExpansionRole));
    }

    QVERIFY(after.save(m_path));
    QVERIFY(view.refresh());

    outline = view.outlineModel();
    attachTester(outline);
    QVERIFY(isExpanded(outline, {QStringLiteral("Part One")}));
    QVERIFY(isExpanded(outline, {QStringLiteral("Part One"), QStringLiteral("Intro")}));
    QVERIFY(outlineIndex(outline, {QStringLiteral("Chapter 2")}).isValid());
    QVERIFY(!isExpanded(outline, {QStringLiteral("Chapter 2")}));
    QVERIFY(!isExpanded(outline, {QStringLiteral("Preface")}));
    QVERIFY(!isExpanded(outline, {QStringLiteral("Appendix")}));
}

void TestDocumentViewRefresh::failedRefreshKeepsDocument_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("warning");

    QTest::newRow("garbage") << QByteArray("%PDF-1.7\n\x01\x02 not really\n") << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();
    QTest::newRow("removed") << QByteArray() << true << QString();
    QTest::newRow("no pages")
        << PdfBuilder().toPdf() << false
        << QStringLiteral("No pages were found in document at \"%1\"").arg(m_path);
}

void TestDocumentViewRefresh::failedRefreshKeepsDocument()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, removed);
    QFETCH(QString, warning);

    DocumentView view;
    view.resize(800, 600);
    view.show();
    QVERIFY(view.open(writePages(6)));
    view.jumpToPage(5);
    const QList<PageItem*> keptItems = pageItems(view);
    const QList<ThumbnailItem*> thumbnails = view.thumbnailItems();
    QAbstractItemModel* const outline = view.outlineModel();
    QAbstractItemModel* const properties = view.propertiesModel();

    QFile file(m_path);
    if (removed) {
        QVERIFY(file.remove());
    } else {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(contents), contents.size());
        file.close();
    }
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    SignalLog log(&view, DocumentView::staticMetaObject);
    QVERIFY(!view.refresh());

    QVERIFY(log.entries().isEmpty());
    QCOMPARE(view.numberOfPages(), 6);
    QCOMPARE(view.currentPage(), 5);
    QVERIFY(view.canJumpBackward());
    QCOMPARE(pageItems(view), keptItems);
    QCOMPARE(view.thumbnailItems(), thumbnails);
    QCOMPARE(view.outlineModel(), outline);
    QCOMPARE(view.propertiesModel(), properties);

    // Once the file is whole again, it reloads.
    QVERIFY(!writePages(2).isEmpty());
    QVERIFY(view.refresh());
    QCOMPARE(view.numberOfPages(), 2);
    QCOMPARE(view.currentPage(), 2);
}

void TestDocumentViewRefresh::autoRefreshReloadsChangesOnce()
{
    const ScopedSettings autoRefresh(autoRefreshSettings());
    const QString path = writeWatchedFile();
    DocumentView view;
    QVERIFY(view.open(path));
    SignalLog log(&view, DocumentView::staticMetaObject);

    QVERIFY(rewriteInPieces(path, pagesDocument(5).toPdf()));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("documentChanged")), 1,
                              zelmora::Test::tryTimeoutMs);
    QCOMPARE(view.numberOfPages(), 5);
    QTest::qWait(3 * autoRefreshTimeout);
    QCOMPARE(log.count(QStringLiteral("documentChanged")), 1);
    QCOMPARE(log.count(QStringLiteral("documentModified")), 0);

    // The reload watches the new file that a save puts in place of the old one.
    QVERIFY(replace(path, pagesDocument(2).toPdf()));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("documentChanged")), 2,
                              zelmora::Test::tryTimeoutMs);
    QCOMPARE(view.numberOfPages(), 2);
    QVERIFY(rewriteInPieces(path, pagesDocument(4).toPdf()));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("documentChanged")), 3,
                              zelmora::Test::tryTimeoutMs);
    QCOMPARE(view.numberOfPages(), 4);
}

void TestDocumentViewRefresh::autoRefreshMarksADeletedFileModified()
{
    const ScopedSettings autoRefresh(autoRefreshSettings());
    const QString path = writeWatchedFile();
    DocumentView view;
    QVERIFY(view.open(path));
    SignalLog log(&view, DocumentView::staticMetaObject);

    QVERIFY(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList {QStringLiteral("documentModified()")},
                              zelmora::Test::tryTimeoutMs);
    QTest::qWait(3 * autoRefreshTimeout);
    QCOMPARE(log.entries(), QStringList {QStringLiteral("documentModified()")});
    // An export must write the document, as its file is gone.
    QVERIFY(view.hasChanges());
    QCOMPARE(view.numberOfPages(), 3);
    QCOMPARE(view.thumbnailItems().size(), 3);
}

ZELMORA_TEST_MAIN(TestDocumentViewRefresh)

#include "tst_documentviewrefresh.moc"
