/*
 * Helpers for the document tab tests. They build PDFs with known text, open a tab the way the main
 * window shows it, run a search to its end, compare the results table with the shared search
 * model, look into the pixmap cache and wait for the work pool to go idle. ModalAnswerer polls
 * every 10 ms for an active modal widget and answers it from a separate zero-delay timer. That
 * way, dialogs a test triggers are handled while the test's own call is blocked in their event
 * loop.
 */
#include "tests/main/documenttabsupport.h"

#include "common/workpool.h"
#include "main/documenttabwidget.h"
#include "main/searchresultstable.h"
#include "viewer/documentview.h"
#include "viewer/render/pixmapcache.h"
#include "viewer/render/thumbnailitem.h"
#include "viewer/searchmodel.h"

#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace zelmora::Test {

PdfBuilder needlesDocument(int pages, int needlesPerPage)
{
    PdfBuilder builder;
    for (int page = 1; page <= pages; ++page) {
        const int index = builder.addPage();
        // The heading sits at y 60 and the needle lines start at y 120; with the default of 3,
        // page 2 carries "page 2", then "needle 2.1", "needle 2.2" and "needle 2.3".
        builder.addText(index, {72.0, 60.0}, 12.0, QStringLiteral("page %1").arg(page));
        QStringList lines;
        for (int needle = 1; needle <= needlesPerPage; ++needle) {
            lines.append(QStringLiteral("needle %1.%2").arg(page).arg(needle));
        }
        builder.addLines(index, {72.0, 120.0}, 12.0, lines);
    }
    return builder;
}

PdfBuilder textlessDocument(int pages)
{
    PdfBuilder builder;
    for (int page = 0; page < pages; ++page) {
        builder.addPage();
        builder.fillRect(page, QRectF(72.0, 72.0, 200.0, 100.0));
    }
    return builder;
}

std::unique_ptr<DocumentTabWidget> openShownTab(const QString& path, const QSize& size)
{
    auto tab = std::make_unique<DocumentTabWidget>();
    tab->resize(size);
    // The file is opened before the tab is shown, so a failed open returns null without the widget
    // ever appearing; the unique_ptr then deletes the tab.
    if (!tab->openPdfFile(path, path)) {
        return nullptr;
    }
    tab->show();
    if (!QTest::qWaitForWindowExposed(tab.get())) {
        return nullptr;
    }
    return tab;
}

bool searchInTab(DocumentTabWidget& tab, const QString& text)
{
    QSignalSpy finished(tab.documentView(), &DocumentView::searchFinished);
    tab.startSearch(text);
    // False when no searchFinished arrived within the timeout.
    return QTest::qWaitFor([&finished]() { return finished.count() > 0; }, searchInTabTimeout);
}

QString tableMismatch(const SearchResultsTable& table, const DocumentView& view)
{
    const SearchModel* const model = SearchModel::instance();
    QModelIndex parent;
    // Looks for the model's top-level row that belongs to the view; if several rows match, the
    // last one wins. With no match the count is 0, and the table must then be empty.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->viewForIndex(model->index(row, 0)) == &view) {
            parent = model->index(row, 0);
        }
    }
    const int count = parent.isValid() ? model->rowCount(parent) : 0;
    if (table.rowCount() != count) {
        return QStringLiteral("%1 rows in the table, %2 in the model")
            .arg(table.rowCount())
            .arg(count);
    }
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // The page number becomes text, for example 4 becomes "4", to compare with the text of the
        // page cell.
        const QString page = QString::number(index.data(SearchModel::ResultPageRole).toInt());
        const QTableWidgetItem* const pageItem = table.item(row, 0);
        const QTableWidgetItem* const textItem = table.item(row, 1);
        if (pageItem == nullptr || textItem == nullptr) {
            return QStringLiteral("row %1 lacks an item").arg(row);
        }
        if (pageItem->text() != page) {
            return QStringLiteral("row %1 shows page %2, the model has %3")
                .arg(row)
                .arg(pageItem->text(), page);
        }
        for (const QTableWidgetItem* item : {pageItem, textItem}) {
            // Both cells of a row must carry, in Qt::UserRole, the persistent index of that very
            // result.
            if (item->data(Qt::UserRole).value<QPersistentModelIndex>() != index) {
                return QStringLiteral("row %1, column %2 carries another index")
                    .arg(row)
                    .arg(item->column());
            }
        }
    }
    return {};
}

bool isCached(const ThumbnailItem* item)
{
    // Cache keys are pairs whose first member is the item, so a pixmap of the item at any size
    // counts.
    const QList<PixmapCacheKey> keys = pixmapCache().keys();
    return std::any_of(keys.cbegin(), keys.cend(),
                       [item](const PixmapCacheKey& key) { return key.first == item; });
}

bool settleRendersWithEvents()
{
    // Idle means the work pool has no active threads; qWaitFor uses its default timeout.
    const auto poolIdle = []() {
        return workPool()->activeThreadCount() == 0;
    };
    if (!QTest::qWaitFor(poolIdle)) {
        return false;
    }
    // The last images come back as posted events and are cached when next painted, which may
    // start renders of items that came into sight meanwhile.
    QCoreApplication::sendPostedEvents();
    // The second wait covers renders that the painting of the delivered images started.
    return QTest::qWaitFor(poolIdle);
}

ModalAnswerer::ModalAnswerer(std::function<bool(QWidget*)> answer)
    : m_answer(std::move(answer))
{
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::answerActiveModal);
    // Polls for a modal widget every 10 ms for as long as the answerer exists.
    m_timer.start(10);
}

void ModalAnswerer::answerActiveModal()
{
    QWidget* const modal = QApplication::activeModalWidget();
    // Skips the widget already being answered, so one that stays open while its answer runs is
    // handed to the answer only once.
    if (modal == nullptr || !modal->isVisible() || modal == m_answering) {
        return;
    }
    // Answered from a timer of its own: a dialog that the answer opens in turn runs a nested
    // event loop, in which this timer must fire again to answer that one too.
    m_answering = modal;
    // The QPointer goes null if the widget is deleted before the single shot runs; the answer is
    // then skipped and not counted.
    QTimer::singleShot(0, this, [this, modal = QPointer<QWidget>(modal)]() {
        if (modal && m_answer(modal)) {
            // Only answers that report having dealt with the widget are counted.
            ++m_answered;
        }
    });
}

} // namespace zelmora::Test
