#pragma once

#include "viewer/model/pdf/content/idlerelease.h"
#include "viewer/model/pdf/content/pdfcontentcosts.h"
#include "viewer/model/pdf/content/pdfsource.h"
#include "viewer/model/pdf/formcheck/formverdict.h"
#include "viewer/model/pdf/idletrim.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>

namespace Poppler {
class Document;
class Page;
} // namespace Poppler

namespace zelmora::Model {

class PdfInstance;

// The Poppler documents of one file that together serve one PdfDocument.
//
// The primary instance is the one loaded by the caller. It holds everything that changes the
// document: form fields and annotations are only handed out from it, unlocking and saving happen
// there. Work that only reads (rendering, text, search, links, sizes, outline) takes any free
// instance through acquireAny(); when none is free and the bound allows, another instance of
// the same file is loaded, with the primary's render hints, paper colour and password. Once the
// user has edited anything (markEdited()), every page is read from the primary alone, so that
// nothing is ever drawn or found without the edits, and the other instances are dropped. An
// instance unused for a while is dropped too, and once nothing at all has been read for a few
// seconds, every instance but the primary goes, with qpdf's reading of the file. Each lease is
// work for the process's trim of freed memory (IdleTrim), which follows that letting go.
//
// Beside the instances, the pool keeps the cost of each page's content (PdfContentCosts), which
// decides whether Poppler may draw a page and read its text.
//
// The number of instances is bounded by the work pool's threads and the GUI thread, and
// by a memory budget estimated from the file's size; the environment variable
// "KESTROVA_PDF_INSTANCES" sets it instead. Whether an instance is leased is the pool's own state,
// so the pool's mutex is never held while an instance's is taken. Thread-safe; leases must end
// before the pool.
//
// A form is read by Poppler only after its check has answered (serveForm()): until then the
// leases that draw, read text or hand out fields wait, while those for facts that the file and a
// repaired copy share (sizes, labels, outline, properties) are served at once. When the check
// hands over a repaired copy, every instance reads the copy from then on. closeForm() gives up
// waiting: the waiting leases, and all later ones of their kind, come back empty.
class PdfInstancePool
{
public:
    // A locked instance, unlocked and given back when the lease ends; empty (no document, no
    // pages) once the pool no longer serves content.
    class Lease
    {
    public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();

        Poppler::Document* document() const;
        Poppler::Page* page(int index) const;
        QMutex* mutex() const;

    private:
        friend class PdfInstancePool;
        Lease(PdfInstancePool* pool, PdfInstance* instance);

        PdfInstancePool* m_pool;
        PdfInstance* m_instance;
    };

    // How long nothing must have been read before the pool lets go of what it keeps beyond the
    // primary.
    static constexpr std::chrono::milliseconds defaultIdleRelease {5000};

    PdfInstancePool(std::unique_ptr<Poppler::Document> primary, PdfSource source,
                    std::chrono::milliseconds idleRelease = defaultIdleRelease,
                    IdleTrim& trim = IdleTrim::processWide());
    ~PdfInstancePool();

    // Wait until the form has been checked, or until `shouldAbort`, asked now and then meanwhile,
    // says to stop waiting: the lease is then empty.
    Lease acquirePrimary();
    Lease acquireAny(const std::function<bool()>& shouldAbort = {});
    // Served without waiting for the form check, for what the file and its repaired copy share.
    Lease acquirePrimaryForFacts();
    Lease acquireAnyForFacts();

    // From now on the leases that read content wait for the form check's answer (a pool serves
    // at once until this is called).
    void awaitFormCheck();
    // The form check's answer, given once, on any thread: a repaired copy replaces every
    // instance's document first. Leaves a closed pool closed.
    void serveForm(FormVerdict verdict);
    // No content is waited for any more: the document is being given up.
    void closeForm();
    FormVerdict formVerdict() const;

    // The mutex that editing widgets and the objects handed out from the primary lock.
    QMutex* primaryMutex() const;

    // The document now differs from its file; called after the edit, before it is reported.
    void markEdited();
    bool isEdited() const;

    // Called with the primary leased, after it was unlocked with `password`.
    void setUnlocked(const QByteArray& password, int numberOfPages);

    // Applied to each instance when it is next leased.
    void setPaperColor(const QColor& paperColor);

    bool isLocked() const;
    int numberOfPages() const;

    // Empty for a document that was not loaded from a file.
    QString sourcePath() const { return m_source.filePath; }

    int maximumInstances() const { return m_maximumInstances; }
    int instanceCount() const;

    // The cost of the content of the page with the 0-based index; `shouldStop` may end the count.
    // Any thread.
    PdfContentCosts::Count contentCost(int index, const std::function<bool()>& shouldStop);
    // Whether qpdf's reading of the file is open.
    bool isContentReaderOpen() const { return m_contentCosts.isOpen(); }
    bool isContentCounted(int index) const { return m_contentCosts.isCounted(index); }

private:
    struct Slot
    {
        std::unique_ptr<PdfInstance> instance;
        bool busy = false;
        qint64 lastUsed = 0;
    };

    enum class FormState { Checking, Served, Closed };

    bool waitForForm(std::unique_lock<std::mutex>& locker,
                     const std::function<bool()>& shouldAbort = {});
    void waitForFacts(std::unique_lock<std::mutex>& locker);
    Lease leasePrimary(std::unique_lock<std::mutex>& locker);
    Lease leaseAny(std::unique_lock<std::mutex>& locker);
    Lease lease(Slot& slot, std::unique_lock<std::mutex>& locker);
    void release(PdfInstance* instance);
    bool mayLoadAnother() const;
    std::unique_ptr<PdfInstance> loadAnother(const QByteArray& copy, const QByteArray& password,
                                             int numberOfPages) const;
    std::unique_ptr<Poppler::Document> prepared(std::unique_ptr<Poppler::Document> document) const;
    bool replacePrimaryWithCopy(const QByteArray& copy);
    std::vector<std::unique_ptr<PdfInstance>> takeIdle();
    // After the quiet spell: every instance but the primary that is not leased, and qpdf's
    // reading of the file.
    void releaseIdle();

    // Standard rather than Qt primitives: the thread sanitizer cannot follow a QMutex through
    // QWaitCondition's uninstrumented wait.
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<Slot> m_slots;
    PdfInstance* const m_primary;
    const PdfSource m_source;
    const int m_maximumInstances;
    const int m_renderHints;
    const int m_renderBackend;
    QElapsedTimer m_clock;
    int m_loading = 0;
    bool m_edited = false;
    bool m_locked = false;
    int m_numberOfPages = 0;
    bool m_sourceChanged = false;
    QByteArray m_password;
    QColor m_paperColor;
    FormState m_formState = FormState::Served;
    // While a repaired copy takes the instances' place, nothing is leased.
    bool m_replacing = false;
    // What further instances are loaded from instead of the file, once the form check repaired it.
    QByteArray m_copy;
    FormVerdict m_formVerdict;
    bool m_contentRead = false;
    PdfContentCosts m_contentCosts;
    IdleTrim& m_trim;
    // Goes first, so that its thread has ended before anything it releases.
    IdleRelease m_idleRelease;
};

} // namespace zelmora::Model
