#pragma once

#include "tests/viewer/pageitems.h"

#include <QContextMenuEvent>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace zelmora {
class DocumentView;
class PageItem;
} // namespace zelmora

namespace zelmora::Test {

// What the input tests of the document view share: a document whose text is known character by
// character, the page items' characters as viewport positions, and observers of what leaves the
// view (keys and clicks passed on to the parent, URLs handed to the desktop).

// The first line of each of the four pages: no blanks, so layout index i is the line's i-th
// letter; a second line of words follows it.
extern const QStringList inputFirstLines;
extern const QStringList inputSecondLines;

// Four pages of 360 × 160 points, each with its two lines near the top. With links, the first
// line of page 1 is set as a link to page 3 and that of page 2 as a link to inputLinkUrl, the
// link area covering the whole line as a link set in text does.
QString saveInputPdf(const QString& folder, bool withLinks = false);
extern const QString inputLinkUrl;

// Makes the view, a child of the parent, fill the parent at 800 × 600, shows both, opens the
// file and puts the view into single-page, page-by-page display at zoom 1 (the modes that an
// earlier view of the process stored are not kept). False when the file does not open.
bool showInParent(QWidget& parent, DocumentView& view, const QString& filePath);

// Sends a wheel event to the view's centre; returns whether the view accepted it.
bool sendWheel(DocumentView& view, const QPoint& angleDelta, Qt::KeyboardModifiers modifiers,
               Qt::MouseButtons buttons = Qt::NoButton);

// Sends a context menu request at the viewport position; returns whether it was accepted.
bool sendContextMenu(DocumentView& view, QContextMenuEvent::Reason reason, const QPoint& position);

// A point of the character's box (layout index) in viewport coordinates, right of its centre:
// the hit test grows every box and gives a point to the earliest box that holds it, so the
// centre of a narrow letter still belongs to the letter before it.
QPoint characterPoint(const DocumentView& view, const PageItem& item, int character);

// The selected range of each page item as (first, last), (-1, -1) for none.
QList<QPair<int, int>> selectionRanges(const DocumentView& view);

// Records the events of the given types that reach the watched widget, such as keys and clicks
// that the view left to its parent.
class EventRecorder : public QObject
{
public:
    EventRecorder(QObject* watched, const QSet<int>& types);

    // Keys of key events, buttons of mouse events, 0 for others; in order of arrival.
    QList<int> received() const { return m_received; }
    void clear() { m_received.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<int> m_types;
    QList<int> m_received;
};

// Stands in for the desktop's URL opener for the given schemes while it exists.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(const QStringList& schemes);
    ~UrlRecorder() override;

    QList<QUrl> opened() const { return m_opened; }

public slots:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
    QList<QUrl> m_opened;
};

} // namespace zelmora::Test
