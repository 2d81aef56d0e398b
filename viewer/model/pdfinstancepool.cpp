#include "pdfinstancepool.h"

#include "pdfinstance.h"

#include <algorithm>

#include <QFileInfo>
#include <QThreadPool>

#include <poppler-qt6.h>

namespace zelmora::Model {

namespace {

// What the further instances of one document may take together. An instance grows with the
// pages it has read; a 6 MB manual of 2,400 pages came to about 60 MiB after a search of every
// page, which the estimate below meets.
constexpr qint64 memoryBudget = qint64(512) << 20;
constexpr qint64 instanceBaseCost = qint64(8) << 20;
constexpr qint64 instanceCostPerFileByte = 8;

// An instance other than the primary is dropped when it has not been used for this long.
constexpr qint64 idleMilliseconds = 15000;

int configuredMaximum()
{
    bool ok = false;
    const int maximum = qEnvironmentVariableIntValue("KESTROVA_PDF_INSTANCES", &ok);
    return ok && maximum > 0 ? maximum : 0;
}

int maximumInstancesFor(const PdfSource& source)
{
    if (source.filePath.isEmpty()) {
        return 1;
    }
    if (const int configured = configuredMaximum()) {
        return configured;
    }
    const qint64 cost = instanceBaseCost + instanceCostPerFileByte * qMax<qint64>(0, source.size);
    const qint64 withinBudget = 1 + memoryBudget / cost;
    const qint64 threads = QThreadPool::globalInstance()->maxThreadCount();
    return int(qBound(qint64(1), withinBudget, threads));
}

} // namespace

PdfSource PdfSource::of(const QString& filePath)
{
    const QFileInfo info(filePath);
    return {info.absoluteFilePath(), info.size(), info.lastModified()};
}

PdfInstancePool::Lease::Lease(PdfInstancePool* pool, PdfInstance* instance)
    : m_pool(pool)
    , m_instance(instance)
{ }

PdfInstancePool::Lease::Lease(Lease&& other) noexcept
    : m_pool(other.m_pool)
    , m_instance(std::exchange(other.m_instance, nullptr))
{ }

PdfInstancePool::Lease::~Lease()
{
    if (m_instance != nullptr) {
        m_pool->release(m_instance);
    }
}

Poppler::Document* PdfInstancePool::Lease::document() const
{
    return m_instance->document();
}

Poppler::Page* PdfInstancePool::Lease::page(int index) const
{
    return m_instance->page(index);
}

QMutex* PdfInstancePool::Lease::mutex() const
{
    return m_instance->mutex();
}

PdfInstancePool::PdfInstancePool(std::unique_ptr<Poppler::Document> primary, PdfSource source)
    : m_primary(new PdfInstance(std::move(primary)))
    , m_source(std::move(source))
    , m_maximumInstances(maximumInstancesFor(m_source))
    , m_renderHints(int(m_primary->document()->renderHints()))
    , m_renderBackend(int(m_primary->document()->renderBackend()))
    , m_locked(m_primary->document()->isLocked())
    , m_numberOfPages(m_locked ? 0 : m_primary->document()->numPages())
{
    m_slots.push_back({std::unique_ptr<PdfInstance>(m_primary), 0, 0});
    m_clock.start();
}

// Every lease has ended, so no instance is locked; the primary goes last.
PdfInstancePool::~PdfInstancePool()
{
    while (m_slots.size() > 1) {
        m_slots.pop_back();
    }
}

PdfInstancePool::Lease PdfInstancePool::acquirePrimary()
{
    m_primary->mutex()->lock();
    return lease(m_primary);
}

PdfInstancePool::Lease PdfInstancePool::acquireAny()
{
    QMutexLocker locker(&m_mutex);
    if (m_edited || m_locked) {
        locker.unlock();
        return acquirePrimary();
    }

    for (const Slot& slot : m_slots) {
        if (slot.instance->mutex()->tryLock()) {
            locker.unlock();
            return lease(slot.instance.get());
        }
    }

    if (mayLoadAnother()) {
        ++m_loading;
        const QByteArray password = m_password;
        locker.unlock();
        std::unique_ptr<PdfInstance> loaded = loadAnother(password);
        locker.relock();
        --m_loading;
        if (!loaded) {
            m_sourceChanged = true;
        } else if (!m_edited) {
            PdfInstance* instance = loaded.get();
            instance->mutex()->lock();
            m_slots.push_back({std::move(loaded), 0, m_clock.elapsed()});
            locker.unlock();
            return lease(instance);
        }
        if (m_edited) {
            locker.unlock();
            return acquirePrimary();
        }
    }

    // Every instance is busy: wait for the one the fewest others wait for. A waiter keeps its
    // instance from being dropped.
    PdfInstance* instance = leastAwaited();
    ++slotOf(instance)->waiters;
    locker.unlock();
    instance->mutex()->lock();
    locker.relock();
    --slotOf(instance)->waiters;
    const bool edited = m_edited;
    locker.unlock();
    if (edited && instance != m_primary) {
        release(instance);
        return acquirePrimary();
    }
    return lease(instance);
}

QMutex* PdfInstancePool::primaryMutex() const
{
    return m_primary->mutex();
}

void PdfInstancePool::markEdited()
{
    std::vector<std::unique_ptr<PdfInstance>> dropped;
    {
        const QMutexLocker locker(&m_mutex);
        m_edited = true;
        dropped = takeIdle(nullptr);
    }
}

bool PdfInstancePool::isEdited() const
{
    const QMutexLocker locker(&m_mutex);
    return m_edited;
}

void PdfInstancePool::setUnlocked(const QByteArray& password, int numberOfPages)
{
    const QMutexLocker locker(&m_mutex);
    m_locked = false;
    m_password = password;
    m_numberOfPages = numberOfPages;
}

void PdfInstancePool::setPaperColor(const QColor& paperColor)
{
    const QMutexLocker locker(&m_mutex);
    m_paperColor = paperColor;
}

bool PdfInstancePool::isLocked() const
{
    const QMutexLocker locker(&m_mutex);
    return m_locked;
}

int PdfInstancePool::numberOfPages() const
{
    const QMutexLocker locker(&m_mutex);
    return m_numberOfPages;
}

int PdfInstancePool::instanceCount() const
{
    const QMutexLocker locker(&m_mutex);
    return int(m_slots.size());
}

PdfInstancePool::Lease PdfInstancePool::lease(PdfInstance* instance)
{
    QColor paperColor;
    {
        const QMutexLocker locker(&m_mutex);
        paperColor = m_paperColor;
    }
    instance->applyPaperColor(paperColor);
    return Lease(this, instance);
}

// Runs with the instance still locked; the pool's mutex may be taken then, never the reverse.
void PdfInstancePool::release(PdfInstance* instance)
{
    std::vector<std::unique_ptr<PdfInstance>> dropped;
    {
        const QMutexLocker locker(&m_mutex);
        Slot* slot = slotOf(instance);
        slot->lastUsed = m_clock.elapsed();
        dropped = takeIdle(instance);
        if (instance != m_primary && m_edited && slot->waiters == 0) {
            const auto found
                = std::find_if(m_slots.begin(), m_slots.end(),
                               [instance](const Slot& s) { return s.instance.get() == instance; });
            dropped.push_back(std::move(found->instance));
            m_slots.erase(found);
        }
        instance->mutex()->unlock();
    }
}

bool PdfInstancePool::mayLoadAnother() const
{
    return !m_sourceChanged && int(m_slots.size()) + m_loading < m_maximumInstances;
}

// Loaded without the pool's lock: it takes some milliseconds. A file that changed since the
// primary was loaded could have other pages, so none is loaded from it.
std::unique_ptr<PdfInstance> PdfInstancePool::loadAnother(const QByteArray& password) const
{
    const PdfSource now = PdfSource::of(m_source.filePath);
    if (now.size != m_source.size || now.lastModified != m_source.lastModified) {
        return nullptr;
    }

    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(m_source.filePath);
    if (!document) {
        return nullptr;
    }
    if (document->isLocked() && document->unlock(password, password)) {
        return nullptr;
    }
    if (document->numPages() != m_numberOfPages) {
        return nullptr;
    }

    const auto hints = Poppler::Document::RenderHints(m_renderHints);
    document->setRenderHint(Poppler::Document::Antialiasing,
                            hints.testFlag(Poppler::Document::Antialiasing));
    document->setRenderHint(Poppler::Document::TextAntialiasing,
                            hints.testFlag(Poppler::Document::TextAntialiasing));
    document->setRenderBackend(Poppler::Document::RenderBackend(m_renderBackend));
    return std::make_unique<PdfInstance>(std::move(document));
}

PdfInstancePool::Slot* PdfInstancePool::slotOf(const PdfInstance* instance)
{
    for (Slot& slot : m_slots) {
        if (slot.instance.get() == instance) {
            return &slot;
        }
    }
    return nullptr;
}

PdfInstance* PdfInstancePool::leastAwaited() const
{
    const auto least
        = std::min_element(m_slots.begin(), m_slots.end(),
                           [](const Slot& a, const Slot& b) { return a.waiters < b.waiters; });
    return least->instance.get();
}

// Instances other than the primary and `except` that nobody uses or waits for, and that have been
// idle for long or are no longer wanted after an edit. Runs under the pool's mutex; the caller
// destroys them after releasing it.
std::vector<std::unique_ptr<PdfInstance>> PdfInstancePool::takeIdle(const PdfInstance* except)
{
    std::vector<std::unique_ptr<PdfInstance>> taken;
    const qint64 now = m_clock.elapsed();
    for (auto slot = m_slots.begin(); slot != m_slots.end();) {
        PdfInstance* instance = slot->instance.get();
        const bool wanted = !m_edited && now - slot->lastUsed < idleMilliseconds;
        if (instance == m_primary || instance == except || slot->waiters > 0 || wanted
            || !instance->mutex()->tryLock()) {
            ++slot;
            continue;
        }
        instance->mutex()->unlock();
        taken.push_back(std::move(slot->instance));
        slot = m_slots.erase(slot);
    }
    return taken;
}

} // namespace zelmora::Model
