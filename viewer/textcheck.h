#pragma once

#include <functional>

#include <QFutureWatcher>
#include <QList>
#include <QObject>

namespace zelmora {

namespace Model {
class Page;
}

// Whether some page has text at all, stopping at the first that has; `shouldStop` is asked before
// each page and by the page while it reads its text, and a stop answers false. Reads the pages'
// text, which Poppler extracts in one call that nothing stops: a hostile page keeps it busy for
// seconds. Runs on any thread.
bool anyPageHasText(const QList<Model::Page*>& pages, const std::function<bool()>& shouldStop = {});

// Finds out on the program's work pool whether some page of a document has text, and tells through
// finished(). The pages are not owned: the check holds their document (DocumentHold) while it
// runs; pages that no view adopted must outlive it.
//
// start(), cancel() and the destructor run on the GUI thread, as does finished(); the check itself
// runs on a pool thread and touches nothing of this object.
class TextCheck : public QObject
{
    Q_OBJECT

public:
    explicit TextCheck(QObject* parent = nullptr);
    ~TextCheck() override;

    // Cancels a check still going, then starts one over `pages`.
    void start(const QList<Model::Page*>& pages);
    // A check still queued never runs; one under way stops where its page can stop reading, at
    // the latest before the next page, and is not waited for. No finished() follows.
    void cancel();

signals:
    void finished(bool hasText);

private:
    Q_DISABLE_COPY_MOVE(TextCheck)

    void onFinished();

    // Null while no check is going.
    QFutureWatcher<bool>* m_watcher = nullptr;
};

} // namespace zelmora
