#pragma once

#include <optional>

#include <QFutureWatcher>
#include <QObject>
#include <QRectF>
#include <QString>

namespace zelmora {

namespace Model {
class Page;
}

// Reads the text inside a rectangle of one page on the global thread pool and hands it back on the
// GUI thread. Poppler lays out the whole page for it in one call that nothing stops, which takes
// seconds on a hostile page or when the pool is busy with renders; nothing on the GUI thread waits
// for it but the reader's destruction, so no event loop of its own runs meanwhile.
//
// Reads at priority 3, above every render: a person waits for the text. One read at a time: a
// rectangle asked for while another is read waits behind it and replaces any rectangle already
// waiting there; only the text of the last rectangle asked for is handed back.
//
// Owns the read under way. The page is not owned and must outlive the reader. read() and the
// destructor run on the GUI thread; only the read runs on a pool thread, and it touches nothing of
// the reader: its text comes back through the future.
class PageTextReader : public QObject
{
    Q_OBJECT

public:
    explicit PageTextReader(const Model::Page* page);
    // Drops a read still queued; waits for one under way, which takes at most the rest of that
    // page's text. So its owner may delete the page once the reader has gone.
    ~PageTextReader() override;

    // `rect` in page points.
    void read(const QRectF& rect);

signals:
    void textRead(const QString& text);

private:
    Q_DISABLE_COPY_MOVE(PageTextReader)

    void start(const QRectF& rect);
    void onFinished();

    const Model::Page* const m_page;
    QFutureWatcher<QString> m_watcher;
    bool m_reading = false;
    std::optional<QRectF> m_waiting;
};

} // namespace zelmora
