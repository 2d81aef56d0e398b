#include "viewer/model/pdf/pdfdocument.h"

#include "common/workpool.h"
#include "viewer/model/pdf/fontsmodel.h"
#include "viewer/model/pdf/formcheck/formcheck.h"
#include "viewer/model/pdf/pdfdestination.h"
#include "viewer/model/pdf/pdfpage.h"
#include "viewer/model/pdf/pdftexts.h"

#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QThreadPool>

#include <poppler-qt6.h>

namespace zelmora::Model {

namespace {

OutlineEntry convertItem(const Poppler::OutlineItem& item, int numberOfPages)
{
    OutlineEntry entry;
    entry.title = item.name();

    if (const QSharedPointer<const Poppler::LinkDestination> destination = item.destination()) {
        entry.link.page = qBound(1, destination->pageNumber(), qMax(1, numberOfPages));
        setTargetPosition(entry.link, *destination);

        const QString externalFileName = item.externalFileName();
        const QString uri = item.uri();
        if (!externalFileName.isEmpty()) {
            entry.link.urlOrFileName = externalFileName;
        } else if (!uri.isEmpty()) {
            entry.link.urlOrFileName = uri;
        }
    }

    return entry;
}

// The siblings of one level being converted; the entry whose children are converted on the next
// level is the last of `entries`.
struct OutlineLevel
{
    QVector<Poppler::OutlineItem> items;
    qsizetype next = 0;
    Outline entries;
};

// Depth first without recursion. An item at the maximum depth is not even asked whether it has
// children, since Poppler opens an item to answer that; so Poppler holds no deeper items either.
Outline convertOutline(QVector<Poppler::OutlineItem> topLevel, int numberOfPages)
{
    std::vector<OutlineLevel> levels;
    levels.reserve(maximumOutlineDepth);
    levels.push_back({std::move(topLevel), 0, {}});

    for (;;) {
        OutlineLevel& level = levels.back();
        if (level.next < level.items.size()) {
            const Poppler::OutlineItem& item = level.items.at(level.next++);
            level.entries.append(convertItem(item, numberOfPages));
            if (int(levels.size()) < maximumOutlineDepth && item.hasChildren()) {
                levels.push_back({item.children(), 0, {}});
            }
            continue;
        }

        Outline entries = std::move(level.entries);
        levels.pop_back();
        if (levels.empty()) {
            return entries;
        }
        levels.back().entries.last().children = std::move(entries);
    }
}

} // namespace

PdfDocument::PdfDocument(std::unique_ptr<Poppler::Document> document, PdfSource source)
    : m_pool(std::make_unique<PdfInstancePool>(std::move(document), std::move(source)))
{
    m_pool->awaitFormCheck();
    if (!m_pool->isLocked()) {
        startFormCheck({});
    }
}

// The check ends first: its answer goes to the pool. Poppler then takes a while to free a document
// with a large form (some 170 ms for 100,000 fields), once for each instance of the pool; that is
// done on the thread pool, so that closing or reloading such a document does not hold the GUI
// thread. Nothing uses the pool any more: pages, annotations and fields have gone before.
PdfDocument::~PdfDocument()
{
    cancelPendingWork();
    m_formCheck.reset();
    if (QCoreApplication::instance() != nullptr) {
        std::shared_ptr<PdfInstancePool> pool(std::move(m_pool));
        workPool()->start([pool = std::move(pool)]() mutable { pool.reset(); });
    }
}

void PdfDocument::cancelPendingWork()
{
    if (m_formCheck) {
        m_formCheck->cancel();
    }
    m_pool->closeForm();
}

// Only a file with a form is checked; any other document, and one made without its file, is served
// at once.
void PdfDocument::startFormCheck(const QByteArray& password)
{
    bool hasForm = false;
    {
        const PdfInstancePool::Lease lease = m_pool->acquirePrimaryForFacts();
        const Poppler::Document* document = lease.document();
        const Poppler::Document::PdfVersion version = document->getPdfVersion();
        const QMutexLocker locker(&m_fileFactsMutex);
        m_fileFacts = FileFacts {version.major, version.minor, document->isLinearized()};
        hasForm = document->formType() != Poppler::Document::NoForm;
    }
    const QString filePath = m_pool->sourcePath();
    if (!hasForm || filePath.isEmpty()) {
        m_pool->serveForm({});
        return;
    }
    PdfInstancePool* const pool = m_pool.get();
    m_formCheck = std::make_unique<FormCheck>(
        filePath, password, [pool](FormVerdict verdict) { pool->serveForm(std::move(verdict)); });
}

// Poppler crashes when a locked document is asked for its pages, so a locked document has none.
int PdfDocument::numberOfPages() const
{
    return m_pool->isLocked() ? 0 : m_pool->numberOfPages();
}

// Cheap: the Poppler page is made when the page is first used.
Page* PdfDocument::page(int index) const
{
    if (index < 0 || index >= numberOfPages()) {
        return nullptr;
    }
    return new PdfPage(m_pool.get(), index);
}

bool PdfDocument::isLocked() const
{
    return m_pool->isLocked();
}

// Older encryption takes the password as Latin-1 bytes, AES-256 as UTF-8 bytes; a password that
// Latin-1 cannot represent could never unlock if only Latin-1 were tried.
bool PdfDocument::unlock(const QString& password)
{
    if (!m_pool->isLocked()) {
        return false;
    }
    const std::optional<QByteArray> unlockedWith = unlockPrimary(password);
    if (!unlockedWith) {
        return true;
    }
    startFormCheck(*unlockedWith);
    return false;
}

std::optional<QByteArray> PdfDocument::unlockPrimary(const QString& password)
{
    const PdfInstancePool::Lease lease = m_pool->acquirePrimaryForFacts();
    Poppler::Document* document = lease.document();

    // Poppler's unlock replaces its document, whose hints, back end and paper colour start anew.
    const Poppler::Document::RenderHints hints = document->renderHints();
    const Poppler::Document::RenderBackend backend = document->renderBackend();
    const QColor paperColor = document->paperColor();

    QByteArray bytes = password.toLatin1();
    bool locked = document->unlock(bytes, bytes);
    if (locked) {
        const QByteArray utf8 = password.toUtf8();
        if (utf8 != bytes) {
            bytes = utf8;
            locked = document->unlock(bytes, bytes);
        }
    }

    document->setRenderHint(Poppler::Document::Antialiasing,
                            hints.testFlag(Poppler::Document::Antialiasing));
    document->setRenderHint(Poppler::Document::TextAntialiasing,
                            hints.testFlag(Poppler::Document::TextAntialiasing));
    document->setRenderBackend(backend);
    document->setPaperColor(paperColor);

    if (locked) {
        return std::nullopt;
    }
    m_pool->setUnlocked(bytes, document->numPages());
    return bytes;
}

QStringList PdfDocument::saveFileFilter() const
{
    return {QStringLiteral("Portable document format (*.pdf)")};
}

bool PdfDocument::supportsSaving() const
{
    return true;
}

// Written from the repaired copy where the form check made one: the file's own bytes come first
// in it, unless it had to be written anew.
bool PdfDocument::save(const QString& filePath, bool withChanges) const
{
    const PdfInstancePool::Lease lease = m_pool->acquirePrimary();
    if (lease.document() == nullptr) {
        return false;
    }

    const std::unique_ptr<Poppler::PDFConverter> converter = lease.document()->pdfConverter();
    converter->setOutputFileName(filePath);

    Poppler::PDFConverter::PDFOptions options = converter->pdfOptions();
    if (withChanges) {
        options |= Poppler::PDFConverter::WithChanges;
    }
    converter->setPDFOptions(options);

    return converter->convert();
}

bool PdfDocument::reservedQuery() const
{
    return true;
}

void PdfDocument::setPaperColor(const QColor& paperColor)
{
    m_pool->setPaperColor(paperColor);
}

Outline PdfDocument::outline() const
{
    const PdfInstancePool::Lease lease = m_pool->acquireAnyForFacts();
    Poppler::Document* document = lease.document();
    if (document->isLocked()) {
        return {};
    }
    return convertOutline(document->outline(), document->numPages());
}

// Like the outline and the fonts, the version crashes Poppler while the document is locked. The
// version and the linearization are the file's, read when it was opened, also where a repaired
// copy serves the pages.
Properties PdfDocument::properties() const
{
    std::optional<FileFacts> facts;
    {
        const QMutexLocker locker(&m_fileFactsMutex);
        facts = m_fileFacts;
    }
    if (!facts) {
        return {};
    }
    const PdfInstancePool::Lease lease = m_pool->acquireAnyForFacts();
    const Poppler::Document* document = lease.document();

    Properties properties;

    const QStringList keys = document->infoKeys();
    for (const QString& key : keys) {
        QString value = document->info(key);
        if (value.startsWith(QLatin1String("D:"))) {
            value = document->date(key).toString(Qt::TextDate);
        }
        properties.append({key, value});
    }

    properties.append({pdfText("PDF version"),
                       QStringLiteral("%1.%2").arg(facts->majorVersion).arg(facts->minorVersion)});
    properties.append({pdfText("Encrypted"), pdfYesOrNo(document->isEncrypted())});
    properties.append({pdfText("Linearized"), pdfYesOrNo(facts->linearized)});

    return properties;
}

QAbstractItemModel* PdfDocument::fonts() const
{
    const PdfInstancePool::Lease lease = m_pool->acquireAnyForFacts();
    const Poppler::Document* document = lease.document();
    return createFontsModel(document->isLocked() ? QList<Poppler::FontInfo>() : document->fonts());
}

// The page layout crashes Poppler while the document is locked; a locked document asks for none.
int PdfDocument::pageLayout() const
{
    const PdfInstancePool::Lease lease = m_pool->acquireAnyForFacts();
    const Poppler::Document* document = lease.document();
    return document->isLocked() ? Poppler::Document::NoLayout : document->pageLayout();
}

bool PdfDocument::prefersContinuousMode() const
{
    const int layout = pageLayout();
    return layout == Poppler::Document::OneColumn || layout == Poppler::Document::TwoColumnLeft
        || layout == Poppler::Document::TwoColumnRight;
}

bool PdfDocument::prefersSinglePageLayout() const
{
    const int layout = pageLayout();
    return layout == Poppler::Document::SinglePage || layout == Poppler::Document::OneColumn;
}

bool PdfDocument::prefersTwoPagesLayout() const
{
    const int layout = pageLayout();
    return layout == Poppler::Document::TwoColumnLeft || layout == Poppler::Document::TwoPageLeft;
}

bool PdfDocument::prefersTwoPagesWithCoverPageLayout() const
{
    const int layout = pageLayout();
    return layout == Poppler::Document::TwoColumnRight || layout == Poppler::Document::TwoPageRight;
}

bool PdfDocument::prefersRightToLeftMode() const
{
    return false;
}

} // namespace zelmora::Model
