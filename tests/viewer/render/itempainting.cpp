/*
 * Paints items and scenes into images for render tests, waits on the shared work pool so that tile
 * renders end and their results arrive, reads areas from spies on scene changes, writes viewer
 * settings before use, and releases a page from its own thread after a delay. paintRendered relies
 * on settleRenders between its two paintings.
 */
#include "tests/viewer/render/itempainting.h"

#include "common/workpool.h"
#include "tests/support/fakepage.h"

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <QThreadPool>

namespace zelmora::Test {

QImage paintItem(QGraphicsItem* item, const QRectF& area, const QColor& background)
{
    const QRectF painted = area.isNull() ? item->boundingRect() : area;
    QImage image(painted.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);

    QPainter painter(&image);
    // Translating by the area's corner makes image pixel (0, 0) show item point area.topLeft().
    painter.translate(-painted.topLeft());
    QStyleOptionGraphicsItem option;
    // The option's rect is the whole bounding rectangle even when only part is exposed.
    option.rect = item->boundingRect().toAlignedRect();
    option.exposedRect = painted;
    item->paint(&painter, &option, nullptr);
    return image;
}

void settleRenders()
{
    // Waits for every pool job before delivering posted events; in the other order, results posted
    // later would be missed.
    workPool()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

QImage paintRendered(QGraphicsItem* item, const QRectF& area, const QColor& background)
{
    // The first image is discarded: that painting only starts the renders.
    paintItem(item, area, background);
    settleRenders();
    return paintItem(item, area, background);
}

QImage renderScene(QGraphicsScene* scene, const QRectF& sceneRect, const QColor& background)
{
    QImage image(sceneRect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);

    QPainter painter(&image);
    // The target is the whole image, whose size is that of sceneRect, so the scene is drawn one to
    // one.
    scene->render(&painter, QRectF(image.rect()), sceneRect);
    return image;
}

QList<QRectF> changedAreas(const QSignalSpy& changed)
{
    QList<QRectF> areas;
    for (const QList<QVariant>& arguments : changed) {
        // Each emission's first argument is a QList<QRectF>; an empty one adds nothing.
        areas += arguments.constFirst().value<QList<QRectF>>();
    }
    return areas;
}

QList<QRectF> takeChangedAreas(QSignalSpy* changed)
{
    // The 20 ms wait runs the event loop so that queued change reports arrive.
    QTest::qWait(20);
    const QList<QRectF> areas = changedAreas(*changed);
    changed->clear();
    return areas;
}

void presetViewerSettings(const QVariantHash& values)
{
    // Native format in user scope, with organisation and application both "zelmora".
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                    QStringLiteral("zelmora"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        store.setValue(it.key(), it.value());
    }
    // sync writes the values to storage at once.
    store.sync();
}

DelayedRelease::DelayedRelease(FakePage* page, std::chrono::milliseconds delay)
    : DelayedRelease([page]() { page->release(); }, delay)
{ }

DelayedRelease::DelayedRelease(std::function<void()> release, std::chrono::milliseconds delay)
    : m_thread([this, release = std::move(release), delay]() {
        {
            std::unique_lock locker(m_mutex);
            // wait_for returns early when the destructor sets m_leaving and notifies, otherwise
            // after `delay`; either way release runs once.
            m_changed.wait_for(locker, delay, [this]() { return m_leaving; });
        }
        // release runs after the lock is dropped.
        release();
    })
{ }

DelayedRelease::~DelayedRelease()
{
    {
        const std::lock_guard locker(m_mutex);
        // Setting the flag under the mutex keeps the waiting thread from missing it between its
        // check and its wait.
        m_leaving = true;
    }
    m_changed.notify_all();
    // Joining makes the destructor wait until release has finished.
    m_thread.join();
}

} // namespace zelmora::Test
