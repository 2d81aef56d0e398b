#include "viewer/model/pdf/pdfinstancepool.h"

#include "common/workpool.h"
#include "viewer/model/pdf/pdfinstance.h"

#include <algorithm>
#include <chrono>

#include <QDebug>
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
    // The GUI thread reads too (sizes, labels, selected text); while every worker holds an
    // instance, it gets one of its own instead of waiting for a page to finish.
    const qint64 readers = workPool()->maxThreadCount() + 1;
    return int(qBound(qint64(1), withinBudget, readers));
}

} // namespace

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
    return m_instance != nullptr ? m_instance->document() : nullptr;
}

Poppler::Page* PdfInstancePool::Lease::page(int index) const
{
    return m_instance != nullptr ? m_instance->page(index) : nullptr;
}

QMutex* PdfInstancePool::Lease::mutex() const
{
    return m_instance != nullptr ? m_instance->mutex() : nullptr;
}

PdfInstancePool::PdfInstancePool(std::unique_ptr<Poppler::Document> primary, PdfSource source,
                                 std::chrono::milliseconds idleRelease, IdleTrim& trim)
    : m_primary(new PdfInstance(std::move(primary)))
    , m_source(std::move(source))
    , m_maximumInstances(maximumInstancesFor(m_source))
    , m_renderHints(int(m_primary->document()->renderHints()))
    , m_renderBackend(int(m_primary->document()->renderBackend()))
    , m_locked(m_primary->document()->isLocked())
    , m_numberOfPages(m_locked ? 0 : m_primary->document()->numPages())
    , m_contentCosts(m_source)
    , m_trim(trim)
    , m_idleRelease(idleRelease, [this] { releaseIdle(); })
{
    m_slots.push_back({std::unique_ptr<PdfInstance>(m_primary), false, 0});
    m_clock.start();
    if (!m_locked && !m_source.filePath.isEmpty()) {
        m_contentRead = true;
        m_contentCosts.prepare(m_numberOfPages, {});
        m_idleRelease.touch();
    }
}

// Every lease has ended, so no instance is locked; the primary goes last. The idle release may
// still be at work until its member ends.
PdfInstancePool::~PdfInstancePool()
{
    m_contentCosts.stop();
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        while (m_slots.size() > 1) {
            m_slots.pop_back();
        }
    }
    // What the document held is freed by the members' ends, after this body; the trim is asked
    // for a quiet spell later, also when this was the last document.
    m_trim.memoryFreed();
}

PdfInstancePool::Lease PdfInstancePool::acquirePrimary()
{
    std::unique_lock<std::mutex> locker(m_mutex);
    return waitForForm(locker) ? leasePrimary(locker) : Lease(this, nullptr);
}

PdfInstancePool::Lease PdfInstancePool::acquireAny(const std::function<bool()>& shouldAbort)
{
    std::unique_lock<std::mutex> locker(m_mutex);
    return waitForForm(locker, shouldAbort) ? leaseAny(locker) : Lease(this, nullptr);
}

PdfInstancePool::Lease PdfInstancePool::acquirePrimaryForFacts()
{
    std::unique_lock<std::mutex> locker(m_mutex);
    waitForFacts(locker);
    return leasePrimary(locker);
}

PdfInstancePool::Lease PdfInstancePool::acquireAnyForFacts()
{
    std::unique_lock<std::mutex> locker(m_mutex);
    waitForFacts(locker);
    return leaseAny(locker);
}

// False once the pool is closed, or when the caller stopped waiting. A locked document has no form
// to check yet, and no pages to give out either. A caller's check is asked without the pool's
// lock, every few milliseconds: the check of a large form may take seconds, and a search or a
// render given up meanwhile must not wait for it.
bool PdfInstancePool::waitForForm(std::unique_lock<std::mutex>& locker,
                                  const std::function<bool()>& shouldAbort)
{
    const auto answered = [this]() {
        return m_locked || m_formState != FormState::Checking;
    };
    while (!answered()) {
        if (!shouldAbort) {
            m_released.wait(locker, answered);
            break;
        }
        locker.unlock();
        const bool abort = shouldAbort();
        locker.lock();
        if (abort) {
            return false;
        }
        m_released.wait_for(locker, std::chrono::milliseconds(20), answered);
    }
    return m_locked || m_formState == FormState::Served;
}

void PdfInstancePool::waitForFacts(std::unique_lock<std::mutex>& locker)
{
    m_released.wait(locker, [this]() { return !m_replacing; });
}

void PdfInstancePool::awaitFormCheck()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_formState = FormState::Checking;
}

void PdfInstancePool::serveForm(FormVerdict verdict)
{
    bool served = true;
    if (!verdict.repairedCopy.isEmpty()) {
        served = replacePrimaryWithCopy(verdict.repairedCopy);
    }
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        if (m_formState == FormState::Checking) {
            m_formState = served ? FormState::Served : FormState::Closed;
            m_formVerdict = std::move(verdict);
        }
    }
    m_released.notify_all();
}

void PdfInstancePool::closeForm()
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        if (m_formState == FormState::Checking) {
            m_formState = FormState::Closed;
        }
    }
    m_released.notify_all();
}

FormVerdict PdfInstancePool::formVerdict() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_formVerdict;
}

// Only leases for facts can be out while the form is checked. The copy is read first; then those
// leases are waited for, the other instances dropped and the primary's document exchanged, which
// is all that facts wait for. A copy that Poppler cannot read as a document of the same pages
// leaves nothing to serve: the file itself is what the check found unsafe.
bool PdfInstancePool::replacePrimaryWithCopy(const QByteArray& copy)
{
    std::unique_lock<std::mutex> locker(m_mutex);
    const QByteArray password = m_password;
    const int numberOfPages = m_numberOfPages;
    locker.unlock();

    std::unique_ptr<Poppler::Document> document
        = prepared(Poppler::Document::loadFromData(copy, password, password));
    if (!document || document->isLocked() || document->numPages() != numberOfPages) {
        qWarning().noquote() << "The repaired copy of" << m_source.filePath
                             << "cannot be read: its pages are not shown";
        return false;
    }

    locker.lock();
    if (m_formState != FormState::Checking) {
        return false;
    }
    m_replacing = true;
    m_copy = copy;
    m_released.wait(locker, [this]() {
        return std::none_of(m_slots.begin(), m_slots.end(),
                            [](const Slot& slot) { return slot.busy; });
    });
    std::vector<Slot> dropped(std::make_move_iterator(m_slots.begin() + 1),
                              std::make_move_iterator(m_slots.end()));
    m_slots.erase(m_slots.begin() + 1, m_slots.end());
    locker.unlock();

    std::unique_ptr<Poppler::Document> replaced;
    {
        const QMutexLocker instanceLocker(m_primary->mutex());
        replaced = m_primary->replaceDocument(std::move(document));
    }

    locker.lock();
    m_replacing = false;
    locker.unlock();
    m_released.notify_all();
    return true;
}

// Instances other than the primary are preferred, which keeps the primary free for the edits and
// the annotations that only it serves.
PdfInstancePool::Lease PdfInstancePool::leaseAny(std::unique_lock<std::mutex>& locker)
{
    for (;;) {
        if (m_edited || m_locked) {
            return leasePrimary(locker);
        }

        for (auto slot = m_slots.rbegin(); slot != m_slots.rend(); ++slot) {
            if (!slot->busy) {
                return lease(*slot, locker);
            }
        }

        if (!mayLoadAnother()) {
            m_released.wait(locker);
            continue;
        }

        ++m_loading;
        const QByteArray copy = m_copy;
        const QByteArray password = m_password;
        const int numberOfPages = m_numberOfPages;
        locker.unlock();
        std::unique_ptr<PdfInstance> loaded = loadAnother(copy, password, numberOfPages);
        locker.lock();
        --m_loading;
        // An instance of the file that a repaired copy replaced meanwhile is of no use.
        if (copy != m_copy) {
            continue;
        }
        if (!loaded) {
            m_sourceChanged = true;
        } else if (!m_edited) {
            m_slots.push_back({std::move(loaded), false, m_clock.elapsed()});
            return lease(m_slots.back(), locker);
        }
    }
}

QMutex* PdfInstancePool::primaryMutex() const
{
    return m_primary->mutex();
}

void PdfInstancePool::markEdited()
{
    std::vector<std::unique_ptr<PdfInstance>> dropped;
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        m_edited = true;
        dropped = takeIdle();
    }
}

bool PdfInstancePool::isEdited() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_edited;
}

void PdfInstancePool::setUnlocked(const QByteArray& password, int numberOfPages)
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_locked = false;
    m_password = password;
    m_numberOfPages = numberOfPages;
}

void PdfInstancePool::setPaperColor(const QColor& paperColor)
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_paperColor = paperColor;
}

bool PdfInstancePool::isLocked() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_locked;
}

int PdfInstancePool::numberOfPages() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_numberOfPages;
}

int PdfInstancePool::instanceCount() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return int(m_slots.size());
}

PdfInstancePool::Lease PdfInstancePool::leasePrimary(std::unique_lock<std::mutex>& locker)
{
    while (m_slots.front().busy) {
        m_released.wait(locker);
    }
    return lease(m_slots.front(), locker);
}

// The instance is locked only after the pool's mutex is released: the two are never held
// together, so no order between them can deadlock. Only editing widgets lock an instance (the
// primary) without a lease, and they hold it briefly.
PdfInstancePool::Lease PdfInstancePool::lease(Slot& slot, std::unique_lock<std::mutex>& locker)
{
    slot.busy = true;
    PdfInstance* instance = slot.instance.get();
    const QColor paperColor = m_paperColor;
    locker.unlock();
    m_trim.workBegins();

    instance->mutex()->lock();
    instance->applyPaperColor(paperColor);
    return Lease(this, instance);
}

void PdfInstancePool::release(PdfInstance* instance)
{
    instance->mutex()->unlock();

    std::vector<std::unique_ptr<PdfInstance>> dropped;
    bool holdsMore = false;
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        for (Slot& slot : m_slots) {
            if (slot.instance.get() == instance) {
                slot.busy = false;
                slot.lastUsed = m_clock.elapsed();
            }
        }
        dropped = takeIdle();
        holdsMore = m_slots.size() > 1 || m_contentRead;
    }
    m_released.notify_all();
    m_trim.workEnds();
    if (holdsMore) {
        m_idleRelease.touch();
    }
}

PdfContentCosts::Count PdfInstancePool::contentCost(int index,
                                                    const std::function<bool()>& shouldStop)
{
    QByteArray password;
    int numberOfPages = 0;
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        password = m_password;
        numberOfPages = m_numberOfPages;
        m_contentRead = true;
    }
    const PdfContentCosts::Count count
        = m_contentCosts.count(index, numberOfPages, password, shouldStop);
    m_idleRelease.touch();
    return count;
}

void PdfInstancePool::releaseIdle()
{
    std::vector<std::unique_ptr<PdfInstance>> dropped;
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        for (auto slot = m_slots.begin() + 1; slot != m_slots.end();) {
            if (slot->busy) {
                ++slot;
                continue;
            }
            dropped.push_back(std::move(slot->instance));
            slot = m_slots.erase(slot);
        }
        m_contentRead = false;
    }
    m_contentCosts.release();
    dropped.clear();
    m_trim.memoryLetGo();
}

bool PdfInstancePool::mayLoadAnother() const
{
    return !m_sourceChanged && int(m_slots.size()) + m_loading < m_maximumInstances;
}

// Loaded without the pool's lock: it takes some milliseconds. A file that changed since the
// primary was loaded could have other pages, so none is loaded from it; a repaired copy of the
// file is read from memory and cannot change.
std::unique_ptr<PdfInstance> PdfInstancePool::loadAnother(const QByteArray& copy,
                                                          const QByteArray& password,
                                                          int numberOfPages) const
{
    std::unique_ptr<Poppler::Document> document;
    if (copy.isEmpty()) {
        if (!m_source.isUnchanged()) {
            return nullptr;
        }
        document = Poppler::Document::load(m_source.filePath);
    } else {
        document = Poppler::Document::loadFromData(copy);
    }
    if (!document) {
        return nullptr;
    }
    if (document->isLocked() && document->unlock(password, password)) {
        return nullptr;
    }
    if (document->numPages() != numberOfPages) {
        return nullptr;
    }
    return std::make_unique<PdfInstance>(prepared(std::move(document)));
}

// With the primary's render hints and back end; null stays null.
std::unique_ptr<Poppler::Document>
PdfInstancePool::prepared(std::unique_ptr<Poppler::Document> document) const
{
    if (!document) {
        return document;
    }
    const auto hints = Poppler::Document::RenderHints(m_renderHints);
    document->setRenderHint(Poppler::Document::Antialiasing,
                            hints.testFlag(Poppler::Document::Antialiasing));
    document->setRenderHint(Poppler::Document::TextAntialiasing,
                            hints.testFlag(Poppler::Document::TextAntialiasing));
    document->setRenderBackend(Poppler::Document::RenderBackend(m_renderBackend));
    return document;
}

// Instances other than the primary that nobody uses and that have been idle for long or are no
// longer wanted after an edit. Runs under the pool's mutex; the caller destroys them after
// releasing it.
std::vector<std::unique_ptr<PdfInstance>> PdfInstancePool::takeIdle()
{
    std::vector<std::unique_ptr<PdfInstance>> taken;
    const qint64 now = m_clock.elapsed();
    for (auto slot = m_slots.begin() + 1; slot != m_slots.end();) {
        if (slot->busy || (!m_edited && now - slot->lastUsed < idleMilliseconds)) {
            ++slot;
            continue;
        }
        taken.push_back(std::move(slot->instance));
        slot = m_slots.erase(slot);
    }
    return taken;
}

} // namespace zelmora::Model
