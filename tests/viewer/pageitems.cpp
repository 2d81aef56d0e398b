/*
 * Collects the PageItem objects among all items of the view's scene and returns them sorted by
 * index(), so tests see the pages in page order whatever order the scene lists its items in.
 */
#include "tests/viewer/pageitems.h"

#include "viewer/render/pageitem.h"

#include <algorithm>

#include <QGraphicsScene>
#include <QGraphicsView>

namespace zelmora::Test {

QList<PageItem*> pageItems(const QGraphicsView& view)
{
    QList<PageItem*> items;
    const QList<QGraphicsItem*> sceneItems = view.scene()->items();
    for (QGraphicsItem* sceneItem : sceneItems) {
        // Items of any other type fail the cast and are left out.
        if (auto* item = dynamic_cast<PageItem*>(sceneItem)) {
            items.append(item);
        }
    }
    std::sort(items.begin(), items.end(),
              [](const PageItem* a, const PageItem* b) { return a->index() < b->index(); });
    return items;
}

} // namespace zelmora::Test
