// The document view's output: printing through its document printer, saving the document and
// exporting one page as a PDF file. Everything runs on the GUI thread; page rendering is
// serialised with the render tasks by the document's own lock.

#include "viewer/documentprinter.h"
#include "viewer/documentview.h"
#include "viewer/model/document.h"
#include "viewer/model/imagebudget.h"
#include "viewer/model/page.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

namespace zelmora {

namespace {

constexpr qint64 copyBlockSize = 4096;

// The longer side of an exported page renders at this many pixels when the resolution limits
// allow.
constexpr qreal exportLongerSide = 4096.0;
constexpr int minimumExportResolution = 24;
constexpr int maximumExportResolution = 144;
constexpr qreal fallbackExportResolution = 72.0;

// The resolution, at most `resolution`, at which the whole page fits the budget of one image and
// the renderer's longest side.
qreal budgetedResolution(const QSizeF& size, qreal resolution)
{
    const QSizeF pixels = size * (resolution / 72.0);
    const qreal longerSide = qMax(pixels.width(), pixels.height());
    const qreal sideScale = longerSide > qreal(Model::maximumImageDimension)
        ? qreal(Model::maximumImageDimension) / longerSide
        : 1.0;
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
    return m_printer->print(
        printer, m_pages, tr("Printing '%1'...").arg(m_fileInfo.completeBaseName()), printOptions);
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
