#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QVariantHash>

class QGraphicsItem;
class QGraphicsScene;
class QSignalSpy;

namespace zelmora::Test {

class FakePage;

// Paints the item alone, as a view whose exposed area is `area` would: onto an image that covers
// `area` (item coordinates; the whole bounding rectangle when null) over `background`. Pixel
// (x, y) of the image shows the item point area.topLeft() + (x, y).
QImage paintItem(QGraphicsItem* item, const QRectF& area = QRectF(),
                 const QColor& background = Qt::darkBlue);

// Lets every render on the pool end and delivers the results. A painting made before a finished
// result arrives would start a second render of the same tile, so tests settle before they
// expect a painting to show a result.
void settleRenders();

// Paints once, so that the item starts its renders, settles, and returns a second painting.
QImage paintRendered(QGraphicsItem* item, const QRectF& area = QRectF(),
                     const QColor& background = Qt::darkBlue);

// Renders `sceneRect` of the scene one to one, so that the scene applies the items' clipping.
QImage renderScene(QGraphicsScene* scene, const QRectF& sceneRect,
                   const QColor& background = Qt::darkBlue);

// The areas that a spy on QGraphicsScene::changed has recorded. The scene reports changes from the
// event loop, some only after a second round, and sometimes reports no area at all.
QList<QRectF> changedAreas(const QSignalSpy& changed);
// Lets the event loop run briefly, then returns the recorded areas and empties the spy.
QList<QRectF> takeChangedAreas(QSignalSpy* changed);

// Writes the viewer settings store. Kept values are read once per process, so this must run
// before anything makes the settings object.
void presetViewerSettings(const QVariantHash& values);

// Releases a held page from another thread after a delay, so that the GUI thread may block on
// the page's renders (or whatever `release` lets go) meanwhile; the destructor releases it at once
// if the delay has not passed, and waits for the release.
class DelayedRelease
{
public:
    DelayedRelease(FakePage* page, std::chrono::milliseconds delay);
    DelayedRelease(std::function<void()> release, std::chrono::milliseconds delay);
    ~DelayedRelease();

private:
    Q_DISABLE_COPY_MOVE(DelayedRelease)

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_leaving = false;
    // Last, so that it starts once the members above exist.
    std::thread m_thread;
};

} // namespace zelmora::Test
