/*
 * Builds the four-page document of the view's input tests and opens it in a shown view in a fixed
 * display state. It sends wheel and context-menu events straight to the viewport and reports
 * whether the view accepted them. Character positions become viewport points through the page
 * item's transform and the scene, and selection state is read back per page item. EventRecorder
 * and UrlRecorder observe what leaves the view: events reaching another object, and URLs handed to
 * the desktop services for chosen schemes.
 */
#include "tests/viewer/viewinputsupport.h"

#include "tests/support/pdfbuilder.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace zelmora::Test {

const QStringList inputFirstLines = {
    QStringLiteral("ABCDEFGHIJKLMNOP"),
    QStringLiteral("abcdefghijklmnop"),
    QStringLiteral("QRSTUVWXYZ012345"),
    QStringLiteral("qrstuvwxyz678901"),
};

const QStringList inputSecondLines = {
    QStringLiteral("first page end"),
    QStringLiteral("second page end"),
    QStringLiteral("third page end"),
    QStringLiteral("fourth page end"),
};

const QString inputLinkUrl = QStringLiteral("https://example.org/linked");

QString saveInputPdf(const QString& folder, bool withLinks)
{
    constexpr qreal fontSize = 18.0;
    const QPointF origin(24.0, 48.0);
    PdfBuilder builder;
    // One page per first line; both lines of a page start at the same origin, 18 points high.
    for (qsizetype index = 0; index < inputFirstLines.size(); ++index) {
        const int page = builder.addPage(QSizeF(360.0, 160.0));
        builder.addLines(page, origin, fontSize,
                         {inputFirstLines.at(index), inputSecondLines.at(index)});
    }
    if (!withLinks) {
        return builder.saveIn(folder, QStringLiteral("input.pdf"));
    }
    // The area starts 18 points above the baseline at y 48, so at y 30, and runs 23.4 points down
    // to y 53.4, covering the letters and their descenders; its width is the line's measured text
    // width.
    const auto firstLineArea = [&](int page) {
        return QRectF(origin.x(), origin.y() - fontSize,
                      PdfBuilder::textWidth(inputFirstLines.at(page), fontSize), fontSize * 1.3);
    };
    builder.addGoToLink(0, firstLineArea(0), {3, 0.0, 160.0});
    builder.addUriLink(1, firstLineArea(1), inputLinkUrl);
    return builder.saveIn(folder, QStringLiteral("input-links.pdf"));
}

bool showInParent(QWidget& parent, DocumentView& view, const QString& filePath)
{
    parent.resize(800, 600);
    view.setGeometry(parent.rect());
    parent.show();
    view.show();
    // The file is opened only after the window is exposed; either failure returns false.
    if (!QTest::qWaitForWindowExposed(&parent) || !view.open(filePath)) {
        return false;
    }
    // Set after opening, overriding the modes the view starts with, so every test begins in the
    // same state.
    view.setContinuousMode(false);
    view.setLayoutMode(SinglePageMode);
    view.setScaleMode(ScaleFactorMode);
    view.setScaleFactor(1.0);
    view.setFocus();
    // True only if the view shows the first page.
    return view.currentPage() == 1;
}

bool sendWheel(DocumentView& view, const QPoint& angleDelta, Qt::KeyboardModifiers modifiers,
               Qt::MouseButtons buttons)
{
    QWidget* const viewport = view.viewport();
    const QPointF position = QRectF(viewport->rect()).center();
    // No pixel delta and no inversion: only the angle delta drives the view.
    QWheelEvent event(position, viewport->mapToGlobal(position), QPoint(), angleDelta, buttons,
                      modifiers, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the accepted flag is final when read.
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

bool sendContextMenu(DocumentView& view, QContextMenuEvent::Reason reason, const QPoint& position)
{
    QWidget* const viewport = view.viewport();
    QContextMenuEvent event(reason, position, viewport->mapToGlobal(position));
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

QPoint characterPoint(const DocumentView& view, const PageItem& item, int character)
{
    const QRectF box = item.pageTransform().mapRect(item.textLayout().at(character).rect);
    // Three quarters of the way across the box: a box from x 10 to 18 gives x 16.
    const QPointF point(box.right() - box.width() / 4.0, box.center().y());
    return view.mapFromScene(item.mapToScene(point));
}

QList<QPair<int, int>> selectionRanges(const DocumentView& view)
{
    QList<QPair<int, int>> ranges;
    const QList<PageItem*> items = pageItems(view);
    for (const PageItem* item : items) {
        // One entry per page item, in the order pageItems gives them.
        ranges.append(item->hasTextSelection()
                          ? qMakePair(item->textSelectionFirst(), item->textSelectionLast())
                          : qMakePair(-1, -1));
    }
    return ranges;
}

EventRecorder::EventRecorder(QObject* watched, const QSet<int>& types)
    : m_types(types)
{
    watched->installEventFilter(this);
}

bool EventRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (m_types.contains(event->type())) {
        if (const auto* key = dynamic_cast<const QKeyEvent*>(event)) {
            // QTest presses a combination's modifier keys first; they say nothing here.
            static const QSet<int> modifierKeys {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt,
                                                 Qt::Key_Meta};
            // A Ctrl+J press thus records only Qt::Key_J.
            if (!modifierKeys.contains(key->key())) {
                m_received.append(key->key());
            }
        } else if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event)) {
            m_received.append(int(mouse->button()));
        } else {
            m_received.append(0);
        }
    }
    // Returns the base result, so the event still reaches the watched object.
    return QObject::eventFilter(watched, event);
}

UrlRecorder::UrlRecorder(const QStringList& schemes)
    : m_schemes(schemes)
{
    for (const QString& scheme : schemes) {
        // QDesktopServices invokes the slot named "open" for URLs of this scheme, which needs open
        // to be a slot of a Q_OBJECT class.
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
}

UrlRecorder::~UrlRecorder()
{
    // Unsets the handlers so that URLs of these schemes go to the desktop again.
    for (const QString& scheme : std::as_const(m_schemes)) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

void UrlRecorder::open(const QUrl& url)
{
    m_opened.append(url);
}

} // namespace zelmora::Test
