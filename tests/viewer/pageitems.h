#pragma once

#include <QList>

class QGraphicsView;

namespace zelmora {
class PageItem;
} // namespace zelmora

namespace zelmora::Test {

// The page items of the view's scene in page order: those of a document view or of a
// presentation. The items stay owned by the scene. GUI thread.
QList<PageItem*> pageItems(const QGraphicsView& view);

} // namespace zelmora::Test
