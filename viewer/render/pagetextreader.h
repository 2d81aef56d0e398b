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

// Reads the text inside a rectangle of one page on the program's work pool and hands it back on the
// GUI thread. Poppler lays out the whole page for it in one call that nothing stops, which takes
// seconds on a hostile page or when the pool is busy with renders; nothing on the GUI thread waits
// for it.
//
// Reads at priority 3, above every render: a person waits for the text. One read at a time: a
// rectangle asked for while another is read waits behind it and replaces any rectangle already
// waiting there; only the text of the last rectangle asked for is handed back.
//
// The page is not owned. A read under way holds the page's document (DocumentHold), ends on its own
// when the reader goes before it, and its text is then dropped; a page that no view adopted must
// outlive its reads. read() and the destructor run on the GUI thread; only the read runs on a pool
// thread, and it touches nothing of the reader: its text comes back through the future.
class PageTextReader : public QObject
{
    Q_OBJECT

public:
    explicit PageTextReader(const Model::Page* page);
    // Drops a read still queued; never waits for one under way.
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
