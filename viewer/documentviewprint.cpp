// The document view's output: printing a page range with a progress dialog, saving the document
// and exporting one page as a PDF file. Everything runs on the GUI thread; page rendering is
// serialised with the render tasks by the document's own lock.

#include "viewer/autorefresh.h"
#include "viewer/documentview.h"
#include "viewer/model/document.h"
#include "viewer/model/imagebudget.h"
#include "viewer/model/page.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtMath>

namespace zelmora {

namespace {

constexpr qint64 copyBlockSize = 4096;

// The longer side of an exported page renders at this many pixels when the resolution limits
// allow.
constexpr qreal exportLongerSide = 4096.0;
constexpr int minimumExportResolution = 24;
constexpr int maximumExportResolution = 144;
constexpr qreal fallbackExportResolution = 72.0;

// The renderer refuses images beyond its size limits, which a large page at a printer's
// resolution can exceed; the retry halves the resolution and goes no higher than screen quality.
qreal fallbackPrintResolution(qreal resolution)
{
    return qMin(resolution / 2.0, 72.0);
}

// A printed page is drawn in bands within the budget of one image; a page larger than these
// limits at the resolution asked for counts as one that cannot be rendered at it.
constexpr qreal maximumPrintedSide = 32767.0;
constexpr qreal maximumPrintedPixels = 16.0 * qreal(Model::maximumImagePixels);

// Draws the page unrotated at the resolution, at (0, 0) in pixels of that resolution, band by
// band from the top, so that only one band's image is held at a time.
bool drawPageInBands(QPainter& painter, const Model::Page& page, qreal resolutionX,
                     qreal resolutionY)
{
    const QSizeF size = page.size();
    const qreal width = size.width() * resolutionX / 72.0;
    const qreal height = size.height() * resolutionY / 72.0;
    if (width > maximumPrintedSide || height > maximumPrintedSide
        || width * height > maximumPrintedPixels) {
        return false;
    }
    const int pixelWidth = qCeil(width);
    const int pixelHeight = qCeil(height);
    const int bandHeight = qMax(1, int(Model::maximumImagePixels / qMax(pixelWidth, 1)));
    for (int top = 0; top < pixelHeight; top += bandHeight) {
        const QRect band(0, top, pixelWidth, qMin(bandHeight, pixelHeight - top));
        const QImage image = page.render(resolutionX, resolutionY, Rotation0, band);
        if (image.isNull()) {
            return false;
        }
        painter.drawImage(QPointF(0.0, top), image);
    }
    return true;
}

// The resolution, at most `resolution`, at which the whole page fits the budget of one image and
// the renderer's longest side.
qreal budgetedResolution(const QSizeF& size, qreal resolution)
{
    const QSizeF pixels = size * (resolution / 72.0);
    const qreal longerSide = qMax(pixels.width(), pixels.height());
    const qreal sideScale = longerSide > maximumPrintedSide ? maximumPrintedSide / longerSide : 1.0;
    const qreal budgetScale = Model::imageBudgetScale(pixels);
    if (sideScale >= 1.0 && budgetScale >= 1.0) {
        return resolution;
    }
    // A little under the limits, so that rounding cannot take the image over them.
    return 0.999 * resolution * qMin(sideScale, budgetScale);
}

} // namespace

bool DocumentView::print(QPrinter* printer, const PrintOptions& printOptions)
{
    if (printer == nullptr || m_pages.isEmpty()) {
        return false;
    }

    // Qt reports 0 for both ends when the user chose all pages.
    const int count = numberOfPages();
    const int fromPage = printer->fromPage() != 0 ? printer->fromPage() : 1;
    const int toPage = printer->toPage() != 0 ? printer->toPage() : count;
    const auto limited = [count](int page) {
        return qBound(1, page, count);
    };
    return printRange(printer, printOptions, limited(fromPage), limited(toPage));
}

bool DocumentView::printRange(QPrinter* printer, const PrintOptions& printOptions, int fromPage,
                              int toPage)
{
    // A second print started from the events processed between pages would end the first one's
    // hold on reloading.
    if (m_printing) {
        return false;
    }

    // Not modal: a modal progress dialog processes events inside setValue, where a view destroyed
    // meanwhile would delete the dialog, its child, in the middle of its own call.
    auto dialog = std::make_unique<QProgressDialog>(this);
    dialog->setLabelText(tr("Printing '%1'...").arg(m_fileInfo.completeBaseName()));
    dialog->setRange(fromPage - 1, toPage);

    QPainter painter;
    if (!painter.begin(printer)) {
        return false;
    }

    // Events run between pages, and they may destroy the view (its tab closed, say). Its
    // destructor has then deleted the pages and the dialog, so printing stops without touching
    // anything of the view and abandons the job.
    const QPointer<DocumentView> alive(this);
    const auto viewWasDestroyed = [&alive, &dialog, &painter, printer]() {
        if (!alive.isNull()) {
            return false;
        }
        // The dialog went with the view, its parent; only the pointer to it is given up.
        static_cast<void>(dialog.release());
        printer->abort();
        painter.end();
        return true;
    };

    enum class Pause { Go, Canceled, ViewDestroyed };
    const auto pause = [&dialog, &viewWasDestroyed]() {
        QCoreApplication::processEvents();
        if (viewWasDestroyed()) {
            return Pause::ViewDestroyed;
        }
        return dialog->wasCanceled() ? Pause::Canceled : Pause::Go;
    };

    m_printing = true;
    m_autoRefresh->setHeld(true);
    bool printed = true;
    for (int index = fromPage - 1; index < toPage; ++index) {
        dialog->setValue(index);
        Pause state = pause();
        if (state == Pause::Go) {
            // A page that cannot be rendered stops the job rather than printing a blank sheet.
            if (!printPage(painter, printer, printOptions, *m_pages.at(index))) {
                printed = false;
                break;
            }
            if (index + 1 < toPage) {
                printer->newPage();
            }
            state = pause();
        }
        if (state == Pause::ViewDestroyed) {
            return false;
        }
        if (state == Pause::Canceled) {
            printed = false;
            break;
        }
    }
    m_printing = false;
    m_autoRefresh->setHeld(false);

    if (!printed) {
        printer->abort();
    }
    painter.end();
    return printed;
}

bool DocumentView::printPage(QPainter& painter, QPrinter* printer, const PrintOptions& printOptions,
                             const Model::Page& page) const
{
    const QSizeF size = page.size();
    if (size.isEmpty()) {
        return false;
    }

    const qreal physicalDpiX = printer->physicalDpiX();
    const qreal physicalDpiY = printer->physicalDpiY();
    QTransform transform;
    if (printOptions.fitToPage) {
        const qreal scale = qMin(printer->width() / (size.width() * physicalDpiX / 72.0),
                                 printer->height() / (size.height() * physicalDpiY / 72.0));
        transform.scale(scale, scale);
    } else {
        transform.scale(printer->logicalDpiX() / physicalDpiX,
                        printer->logicalDpiY() / physicalDpiY);
    }

    painter.save();
    painter.setTransform(transform);
    bool drawn = drawPageInBands(painter, page, physicalDpiX, physicalDpiY);
    if (!drawn) {
        // What the first try drew lies under the second, which covers the page at its true size.
        const qreal resolutionX = fallbackPrintResolution(physicalDpiX);
        const qreal resolutionY = fallbackPrintResolution(physicalDpiY);
        painter.scale(physicalDpiX / resolutionX, physicalDpiY / resolutionY);
        drawn = drawPageInBands(painter, page, resolutionX, resolutionY);
    }
    painter.restore();
    return drawn;
}

bool DocumentView::save(const QString& filePath, bool withChanges)
{
    if (!m_document || filePath.isEmpty()) {
        return false;
    }

    QTemporaryFile temporaryFile;
    temporaryFile.setFileTemplate(temporaryFile.fileTemplate() + QLatin1Char('.')
                                  + QFileInfo(filePath).suffix());
    if (!temporaryFile.open()) {
        return false;
    }
    temporaryFile.close();

    if (!m_document->save(temporaryFile.fileName(), withChanges)) {
        return false;
    }

    // The copy goes into a new file beside the target, which replaces the target only once all
    // of it is written: a failure leaves an existing file as it was and no partial one behind.
    // A folder in which no new file can be made therefore refuses the save.
    QFile source(temporaryFile.fileName());
    QSaveFile target(filePath);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        return false;
    }

    QByteArray block(copyBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(block.data(), copyBlockSize);
        if (read < 0) {
            return false;
        }
        if (read == 0) {
            break;
        }
        if (target.write(block.constData(), read) != read) {
            return false;
        }
    }
    if (!target.commit()) {
        return false;
    }

    if (withChanges) {
        m_wasModified = false;
    }
    return true;
}

bool DocumentView::exportPageToPdf(int pageNumber, const QString& filePath)
{
    if (pageNumber < 1 || pageNumber > numberOfPages() || filePath.isEmpty()) {
        return false;
    }
    const Model::Page* page = m_pages.at(pageNumber - 1);
    const QSizeF size = page->size();
    if (size.isEmpty()) {
        return false;
    }

    const int resolution
        = qBound(minimumExportResolution,
                 qRound(exportLongerSide * 72.0 / qMax(size.width(), size.height())),
                 maximumExportResolution);
    // A page too large even at the lowest resolution renders lower still, as one image within
    // the budget.
    const qreal renderResolution = budgetedResolution(size, resolution);

    QPdfWriter writer(filePath);
    writer.setResolution(resolution);
    writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    writer.setPageMargins(QMarginsF(), QPageLayout::Point);

    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }

    QImage image = page->render(renderResolution, renderResolution, Rotation0, QRect());
    if (image.isNull()) {
        image
            = page->render(fallbackExportResolution, fallbackExportResolution, Rotation0, QRect());
    }
    if (image.isNull()) {
        painter.end();
        return false;
    }

    painter.drawImage(QRectF(0.0, 0.0, writer.width(), writer.height()), image);
    painter.end();
    return true;
}

} // namespace zelmora
