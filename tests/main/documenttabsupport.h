#pragma once

#include "tests/support/pdfbuilder.h"
#include "tests/support/trytimeout.h"

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

class DocumentTabWidget;
class SearchResultsTable;
class QWidget;

namespace zelmora {
class DocumentView;
class ThumbnailItem;
} // namespace zelmora

namespace zelmora::Test {

// What the tests of the document tab and its side panel share: documents made at test time, a
// tab shown at a known size, the results table compared with the search model, the thumbnails
// in the pixmap cache, and a timer that answers modal dialogs. Pages are 1-based.

// Letter pages; page n carries "page n" and then `needlesPerPage` lines "needle n.k" below it.
PdfBuilder needlesDocument(int pages, int needlesPerPage = 3);
// Letter pages with a filled rectangle each and no text at all.
PdfBuilder textlessDocument(int pages);

// A tab of the size that has opened the file as both its source and its PDF, then been shown
// and exposed, as the main window adds it; null when either failed.
std::unique_ptr<DocumentTabWidget> openShownTab(const QString& path,
                                                const QSize& size = QSize(900, 600));

// Starts the tab's search and handles events until the view reports its end.
constexpr int searchInTabTimeout = zelmora::Test::tryTimeoutMs;
bool searchInTab(DocumentTabWidget& tab, const QString& text);

// Empty when the table lists the view's rows of the search model in their order: as many rows,
// each with the result's page and, in both cells, its persistent index. Else what differs. Reads
// no text roles, so it starts no text jobs.
QString tableMismatch(const SearchResultsTable& table, const DocumentView& view);

// Whether the pixmap cache holds any pixmap of the item.
bool isCached(const ThumbnailItem* item);

// Lets every render that was started finish, deliver its image and be painted; false when the
// pool did not become idle within five seconds.
bool settleRendersWithEvents();

// Calls `answer` once with each modal widget that shows while it exists, from a timer, as a
// person would answer it; `answer` returns whether it dealt with the widget (accepted, rejected
// or closed it). A modal widget that the answer opens is answered in turn. GUI thread.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(std::function<bool(QWidget*)> answer);

    int answered() const { return m_answered; }

private:
    void answerActiveModal();

    std::function<bool(QWidget*)> m_answer;
    QTimer m_timer;
    // The modal widget whose answer is on its way or given.
    QPointer<QWidget> m_answering;
    int m_answered = 0;
};

} // namespace zelmora::Test
