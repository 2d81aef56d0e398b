#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/documentviewprobe.h"
#include "viewer/documentview.h"
#include "viewer/fallbackoutlinemodel.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/outlinemodel.h"
#include "viewer/outlineroles.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/thumbnailitem.h"

#include <algorithm>
#include <memory>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

constexpr int longDocumentPages = 150;

using OutlineItem = PdfBuilder::OutlineItem;

OutlineItem section(const QString& title, int page, const QList<OutlineItem>& children = {})
{
    PdfBuilder::Destination destination;
    destination.page = page;
    destination.top = 100.0;
    return {title, destination, children, QString()};
}

// Letter pages up to the ones opening reads itself, then pages of three other shapes, so that
// any page laid out with an assumed size sits wrong until its real size comes. `shift` changes
// the shapes' order, for a second document of the same length.
PdfBuilder longDocument(int pages, int shift = 0)
{
    const QList<QSizeF> shapes {QSizeF(792.0, 612.0), QSizeF(595.0, 842.0), QSizeF(420.0, 595.0)};
    PdfBuilder builder;
    for (int index = 0; index < pages; ++index) {
        builder.addPage(index < DocumentView::synchronousPageSizes
                            ? PdfBuilder::letter
                            : shapes.at((index + shift) % shapes.size()));
        builder.addText(index, QPointF(72.0, 72.0), 12.0,
                        QStringLiteral("page %1 needle").arg(index + 1));
    }
    return builder;
}

// Every entry of the tree in walking order: depth, both columns and the link under its roles.
QStringList outlineRows(const QAbstractItemModel* model, const QModelIndex& parent = {},
                        int depth = 0)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows.append(
            QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                .arg(depth)
                .arg(index.data().toString(), model->index(row, 1, parent).data().toString())
                .arg(index.data(OutlinePageRole).toInt())
                .arg(index.data(OutlineLeftRole).toDouble())
                .arg(index.data(OutlineTopRole).toDouble())
                .arg(index.data(OutlineLinkRole).toString()));
        rows += outlineRows(model, index, depth + 1);
    }
    return rows;
}

// Where the items stand and what they show, one line per item.
QStringList geometry(const QList<PageItem*>& items)
{
    QStringList lines;
    for (const PageItem* item : items) {
        const QRectF rect = item->sceneBoundingRect();
        lines.append(QStringLiteral("%1: %2x%3 at %4,%5 size %6x%7 scale %8 visible %9")
                         .arg(item->index())
                         .arg(rect.width())
                         .arg(rect.height())
                         .arg(rect.left())
                         .arg(rect.top())
                         .arg(item->pageSize().width())
                         .arg(item->pageSize().height())
                         .arg(item->renderParameters().scaleFactor())
                         .arg(item->isVisible()));
    }
    return lines;
}

QStringList thumbnailState(DocumentView& view)
{
    QList<PageItem*> items;
    QStringList lines;
    for (ThumbnailItem* item : view.thumbnailItems()) {
        items.append(item);
        QStringList highlights;
        for (const QRectF& rect : item->highlights()) {
            highlights.append(QStringLiteral("%1,%2").arg(rect.left()).arg(rect.top()));
        }
        lines.append(QStringLiteral("%1 highlighted %2 results %3 tip %4")
                         .arg(item->index())
                         .arg(item->isHighlighted())
                         .arg(highlights.join(QLatin1Char(' ')), item->toolTip()));
    }
    return geometry(items) + lines;
}

bool anySizeAssumed(const DocumentView& view)
{
    const QList<PageItem*> items = pageItems(view);
    return std::any_of(items.cbegin(), items.cend(),
                       [](const PageItem* item) { return item->isPageSizeAssumed(); });
}

} // namespace

// What opening leaves for later: the outline, the thumbnail items and the sizes of a long
// document's pages. Once made or read, each is what opening used to make at once.
class TestDocumentViewDeferred : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void outlineConvertedWhenAsked_data();
    void outlineConvertedWhenAsked();
    void expansionOutlivesReloadsNotAsked();
    void thumbnailsMadeLateMatchEarlyOnes();
    void longDocumentEndsLikeEagerLayout();
    void reloadDuringSizeRead();

private:
    QTemporaryDir m_folder;
};

void TestDocumentViewDeferred::initTestCase()
{
    writeSettings({{QStringLiteral("documentView/highlightAll"), true},
                   {QStringLiteral("documentView/highlightCurrentThumbnail"), true}});
    QVERIFY(m_folder.isValid());
}

void TestDocumentViewDeferred::outlineConvertedWhenAsked_data()
{
    QTest::addColumn<bool>("withOutline");
    QTest::newRow("outline") << true;
    QTest::newRow("none") << false;
}

void TestDocumentViewDeferred::outlineConvertedWhenAsked()
{
    QFETCH(bool, withOutline);
    PdfBuilder builder;
    for (int page = 0; page < 4; ++page) {
        builder.addPage();
    }
    builder.addPageLabels(0, "r");
    if (withOutline) {
        builder.setOutline(
            {section(QStringLiteral("Part One"), 2, {section(QStringLiteral("Intro"), 3)}),
             section(QStringLiteral("Part Two"), 4)});
    }
    const QString path = builder.saveIn(m_folder.path(), QStringLiteral("outline.pdf"));

    DocumentView view;
    QVERIFY(view.open(path));
    QVERIFY(view.findChild<OutlineModel*>() == nullptr);
    QVERIFY(view.findChild<FallbackOutlineModel*>() == nullptr);

    QAbstractItemModel* const model = view.outlineModel();
    QVERIFY(model != nullptr);
    QCOMPARE(view.outlineModel(), model);
    QCOMPARE(model->parent(), &view);

    // What opening converted before: a model of the document's outline as the model reads it.
    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(document);
    const auto pageLabel = [&view](int page) {
        return view.pageLabel(page);
    };
    Model::Outline outline = document->outline();
    QCOMPARE(outline.isEmpty(), !withOutline);
    std::unique_ptr<QAbstractItemModel> eager;
    if (withOutline) {
        QVERIFY(qobject_cast<OutlineModel*>(model) != nullptr);
        eager = std::make_unique<OutlineModel>(std::move(outline), pageLabel, nullptr);
    } else {
        QVERIFY(qobject_cast<FallbackOutlineModel*>(model) != nullptr);
        eager = std::make_unique<FallbackOutlineModel>([]() { return 4; }, pageLabel, nullptr);
    }
    QCOMPARE(outlineRows(model), outlineRows(eager.get()));
    QVERIFY(!outlineRows(model).isEmpty());
}

// A reload whose outline nobody asks for hands what was expanded on to the next one.
void TestDocumentViewDeferred::expansionOutlivesReloadsNotAsked()
{
    PdfBuilder builder;
    for (int page = 0; page < 3; ++page) {
        builder.addPage();
    }
    builder.setOutline({section(QStringLiteral("Part One"), 1, {section(QStringLiteral("A"), 2)}),
                        section(QStringLiteral("Part Two"), 3, {section(QStringLiteral("B"), 3)})});
    const QString path = builder.saveIn(m_folder.path(), QStringLiteral("expanded.pdf"));

    DocumentView view;
    QVERIFY(view.open(path));
    QAbstractItemModel* model = view.outlineModel();
    QVERIFY(model->setData(model->index(1, 0), true, ExpansionRole));

    QVERIFY(view.refresh());
    QVERIFY(view.refresh());

    model = view.outlineModel();
    QVERIFY(!model->index(0, 0).data(ExpansionRole).toBool());
    QVERIFY(model->index(1, 0).data(ExpansionRole).toBool());

    // Opening a file starts with nothing expanded, even when the outline was never asked for.
    QVERIFY(view.refresh());
    QVERIFY(view.open(path));
    QVERIFY(!view.outlineModel()->index(1, 0).data(ExpansionRole).toBool());
}

// Thumbnail items first asked for after a jump and a search show what items made at opening show
// by then: the same layout, frame of the current page and search highlights.
void TestDocumentViewDeferred::thumbnailsMadeLateMatchEarlyOnes()
{
    const QString path = longDocument(40).saveIn(m_folder.path(), QStringLiteral("thumbs.pdf"));
    std::unique_ptr<DocumentView> early = openShownView(path);
    std::unique_ptr<DocumentView> late = openShownView(path);
    QVERIFY(early && late);
    QVERIFY(late->thumbnailsScene()->items().isEmpty());
    QCOMPARE(early->thumbnailItems().size(), 40);

    for (DocumentView* view : {early.get(), late.get()}) {
        view->setThumbnailsViewportSize(QSize(180, 600));
        view->jumpToPage(37);
        QSignalSpy finished(view, &DocumentView::searchFinished);
        view->startSearch(QStringLiteral("needle"), false, false);
        QVERIFY(finished.wait(20000));
    }
    QVERIFY(late->thumbnailsScene()->items().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!anySizeAssumed(*early) && !anySizeAssumed(*late),
                             zelmora::Test::tryTimeoutMs);

    const QStringList expected = thumbnailState(*early);
    QCOMPARE(thumbnailState(*late), expected);
    QCOMPARE(late->thumbnailsScene()->items().size(), 40);
    QCOMPARE(late->thumbnailsScene()->sceneRect(), early->thumbnailsScene()->sceneRect());
    QVERIFY(late->thumbnailItems().at(36)->isHighlighted());
    QVERIFY(!late->thumbnailItems().at(36)->highlights().isEmpty());
}

// The pages after the first ones stand with an assumed size until the read sizes arrive; then
// the pages and the thumbnails stand exactly as when every size is read on the spot, and the
// view still shows the same place of the same page.
void TestDocumentViewDeferred::longDocumentEndsLikeEagerLayout()
{
    const QString path
        = longDocument(longDocumentPages).saveIn(m_folder.path(), QStringLiteral("long.pdf"));
    std::unique_ptr<DocumentView> view = openShownView(path);
    QVERIFY(view);
    view->setContinuousMode(true);
    const int page = 120;
    view->jumpToPage(page, false, 0.3, 0.4);
    QVERIFY(view->thumbnailItems().at(100)->isPageSizeAssumed());
    const QList<PageItem*> items = pageItems(*view);
    QVERIFY(!items.at(page - 1)->isPageSizeAssumed());
    QVERIFY(items.at(page - 2)->isPageSizeAssumed());
    const qreal scrollTop = view->verticalScrollBar()->value();
    const QPointF position = viewPosition(*view, page);

    QTRY_VERIFY_WITH_TIMEOUT(!anySizeAssumed(*view), zelmora::Test::tryTimeoutMs);
    QCOMPARE(view->currentPage(), page);
    QVERIFY(view->verticalScrollBar()->value() != scrollTop);
    const QSizeF shown = pageRect(*view, page).size();
    const QPointF kept = viewPosition(*view, page);
    QVERIFY(qAbs(kept.x() - position.x()) * shown.width() <= 1.0);
    QVERIFY(qAbs(kept.y() - position.y()) * shown.height() <= 1.0);

    // Every size read on the spot, from the last page back, before the read ones can arrive.
    std::unique_ptr<DocumentView> eager = openShownView(path);
    QVERIFY(eager);
    eager->setContinuousMode(true);
    eager->thumbnailItems();
    for (int target = longDocumentPages; target >= 1; --target) {
        eager->jumpToPage(target, false, 0.0, 0.0);
    }
    eager->jumpToPage(page, false, kept.x(), kept.y());
    QVERIFY(!anySizeAssumed(*eager));

    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(document);
    for (int index = 0; index < longDocumentPages; ++index) {
        const std::unique_ptr<Model::Page> modelPage(document->page(index));
        QCOMPARE(items.at(index)->pageSize(), modelPage->size());
    }
    QCOMPARE(geometry(items), geometry(pageItems(*eager)));
    QCOMPARE(view->scene()->sceneRect(), eager->scene()->sceneRect());
    QCOMPARE(thumbnailState(*view), thumbnailState(*eager));
    QCOMPARE(view->verticalScrollBar()->value(), eager->verticalScrollBar()->value());
}

// A reload or a new document while the sizes of the last one are read: the old read stops, and
// the pages end with the sizes of the document shown, never of the one before.
void TestDocumentViewDeferred::reloadDuringSizeRead()
{
    const QString path = m_folder.filePath(QStringLiteral("changing.pdf"));
    const QString other
        = longDocument(longDocumentPages, 2).saveIn(m_folder.path(), QStringLiteral("other.pdf"));
    QVERIFY(longDocument(longDocumentPages).save(path));
    std::unique_ptr<DocumentView> view = openShownView(path);
    QVERIFY(view);
    view->thumbnailItems();

    for (int round = 1; round <= 6; ++round) {
        const int shift = round % 3;
        QVERIFY(longDocument(longDocumentPages - round, shift).save(path));
        QVERIFY(round % 2 == 0 ? view->refresh() : view->open(path));
        // Another round starts at once, or once part of the sizes may have been read.
        QTest::qWait(round % 3);
    }
    QVERIFY(view->open(other));
    QVERIFY(view->refresh());
    QTRY_VERIFY_WITH_TIMEOUT(!anySizeAssumed(*view), zelmora::Test::tryTimeoutMs);

    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(other));
    QVERIFY(document);
    const QList<PageItem*> items = pageItems(*view);
    QCOMPARE(items.size(), longDocumentPages);
    for (int index = 0; index < longDocumentPages; ++index) {
        const std::unique_ptr<Model::Page> modelPage(document->page(index));
        QCOMPARE(items.at(index)->pageSize(), modelPage->size());
        QCOMPARE(view->thumbnailItems().at(index)->pageSize(), modelPage->size());
    }

    // A view that goes while it reads waits for the read.
    QVERIFY(view->open(path));
    view.reset();
}

ZELMORA_TEST_MAIN(TestDocumentViewDeferred)
#include "tst_documentviewdeferred.moc"
