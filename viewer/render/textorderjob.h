#pragma once

#include "viewer/render/textorder.h"

#include <QFutureWatcher>
#include <QObject>

namespace zelmora {

namespace Model {
class Page;
}

// Builds the reading order of one page on the program's work pool, below every render (priority
// 0), and keeps it once built. Poppler extracts a page's text in one call that nothing stops, and a
// hostile page keeps it busy for seconds; on the GUI thread that froze the window, so the GUI
// thread only ever reads an order that is ready and asks for none that is not.
//
// Owns its watcher and the built order. The page is not owned: a build under way holds the page's
// document (DocumentHold) and ends on its own when the job goes first; a page that no view adopted
// must outlive its builds. start(),
// clear(), order() and the destructor run on the GUI thread; only the build runs on a pool thread,
// and it touches nothing of the job: it hands its order back through the future, which the job
// takes over on the GUI thread when the watcher reports it finished.
class TextOrderJob : public QObject
{
    Q_OBJECT

public:
    // `pageNumber` is 1-based and only names the page in the text-order log.
    TextOrderJob(const Model::Page* page, int pageNumber);
    // Drops a build still queued; never waits for one under way, which cannot be stopped inside
    // the page's text extraction.
    ~TextOrderJob() override;

    // Queues the build unless it is queued, under way or done.
    void start();
    bool isStarted() const { return m_watcher != nullptr; }
    bool isReady() const { return m_order.isValid(); }
    // The built order; an empty, invalid one until ready.
    const TextOrder& order() const { return m_order; }
    // Drops a built order so that the next start() builds it again. A build still queued or under
    // way goes on: it reads the same page, whose characters do not change.
    void clear();

signals:
    void ready();

private:
    Q_DISABLE_COPY_MOVE(TextOrderJob)

    void takeOrder();

    const Model::Page* const m_page;
    const int m_pageNumber;
    // Null until started, and again after clear() of a finished build.
    QFutureWatcher<TextOrder>* m_watcher = nullptr;
    TextOrder m_order;
};

} // namespace zelmora
