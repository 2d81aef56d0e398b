#pragma once

#include <QSize>

class QGraphicsRectItem;
class QGraphicsView;
class QWidget;

namespace zelmora {

class PageItem;

namespace Bench {

// Resizes the widget, shows it and waits until its window is exposed; false when that does not
// happen within seconds.
bool showView(QWidget& view, const QSize& size);

// The page item with this 0-based index in the view's scene; null when there is none.
const PageItem* pageItem(const QGraphicsView& view, int index);

// The rectangle with which the document view marks its current search result: the one plain
// rectangle item of its scene. Null when there is none.
const QGraphicsRectItem* highlightItem(const QGraphicsView& view);

} // namespace Bench

} // namespace zelmora
