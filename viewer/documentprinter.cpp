#include "viewer/documentprinter.h"

#include "viewer/model/imagebudget.h"
#include "viewer/model/page.h"

#include <memory>

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QtMath>

namespace zelmora {

namespace {

// The renderer refuses images beyond its size limits, which a large page at a printer's
// resolution can exceed; the retry halves the resolution and goes no higher than screen quality.
qreal fallbackPrintResolution(qreal resolution)
{
    return qMin(resolution / 2.0, 72.0);
}

// A printed page is drawn in bands within the budget of one image; a page larger than these
// limits at the resolution asked for counts as one that cannot be rendered at it.
constexpr qreal maximumPrintedPixels = 16.0 * qreal(Model::maximumImagePixels);

// Draws the page unrotated at the resolution, at (0, 0) in pixels of that resolution, band by
// band from the top, so that only one band's image is held at a time.
bool drawPageInBands(QPainter& painter, const Model::Page& page, qreal resolutionX,
                     qreal resolutionY)
{
    const QSizeF size = page.size();
    const qreal width = size.width() * resolutionX / 72.0;
    const qreal height = size.height() * resolutionY / 72.0;
    if (width > qreal(Model::maximumImageDimension) || height > qreal(Model::maximumImageDimension)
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

enum class Outcome { Printed, Failed, Canceled, Destroyed };

// Lets the events run; Printed means going on.
Outcome pauseForEvents(const QPointer<DocumentPrinter>& alive, const QProgressDialog& dialog)
{
    QCoreApplication::processEvents();
    if (alive.isNull()) {
        return Outcome::Destroyed;
    }
    return dialog.wasCanceled() ? Outcome::Canceled : Outcome::Printed;
}

// Prints the pages fromPage to toPage, pausing for events before and after each.
Outcome printPages(const QPointer<DocumentPrinter>& alive, QProgressDialog& dialog,
                   QPainter& painter, QPrinter* printer, const QList<Model::Page*>& pages,
                   const PrintOptions& printOptions, int fromPage, int toPage)
{
    for (int index = fromPage - 1; index < toPage; ++index) {
        dialog.setValue(index);
        Outcome outcome = pauseForEvents(alive, dialog);
        if (outcome == Outcome::Printed) {
            // A page that cannot be rendered stops the job rather than printing a blank sheet.
            if (!DocumentPrinter::printPage(painter, printer, printOptions, *pages.at(index))) {
                return Outcome::Failed;
            }
            if (index + 1 < toPage) {
                printer->newPage();
            }
            outcome = pauseForEvents(alive, dialog);
        }
        if (outcome != Outcome::Printed) {
            return outcome;
        }
    }
    return Outcome::Printed;
}

} // namespace

DocumentPrinter::DocumentPrinter(QWidget* parent)
    : QObject(parent)
    , m_dialogParent(parent)
{ }

bool DocumentPrinter::print(QPrinter* printer, const QList<Model::Page*>& pages,
                            const QString& progressLabel, const PrintOptions& printOptions)
{
    if (printer == nullptr || pages.isEmpty()) {
        return false;
    }

    // Qt reports 0 for both ends when the user chose all pages.
    const int count = int(pages.size());
    const int fromPage = printer->fromPage() != 0 ? printer->fromPage() : 1;
    const int toPage = printer->toPage() != 0 ? printer->toPage() : count;
    const auto limited = [count](int page) {
        return qBound(1, page, count);
    };
    return printRange(printer, pages, progressLabel, printOptions, limited(fromPage),
                      limited(toPage));
}

bool DocumentPrinter::printRange(QPrinter* printer, const QList<Model::Page*>& pages,
                                 const QString& progressLabel, const PrintOptions& printOptions,
                                 int fromPage, int toPage)
{
    // A second print started from the events processed between pages would end the first one's
    // hold on whatever waits for it.
    if (m_printing) {
        return false;
    }

    // Not modal: a modal progress dialog processes events inside setValue, where a parent
    // destroyed meanwhile would delete the dialog in the middle of its own call.
    auto dialog = std::make_unique<QProgressDialog>(m_dialogParent);
    dialog->setLabelText(progressLabel);
    dialog->setRange(fromPage - 1, toPage);

    QPainter painter;
    if (!painter.begin(printer)) {
        return false;
    }

    // A copy: the caller's list may go with this object in the events between pages.
    const QList<Model::Page*> pageList = pages;
    const QPointer<DocumentPrinter> alive(this);
    const QPointer<QProgressDialog> dialogAlive(dialog.get());
    setPrinting(true);
    const Outcome outcome
        = printPages(alive, *dialog, painter, printer, pageList, printOptions, fromPage, toPage);
    if (outcome == Outcome::Destroyed) {
        // Nothing of this object is touched any more and the job is abandoned. A dialog that went
        // with its parent is only given up.
        if (dialogAlive.isNull()) {
            static_cast<void>(dialog.release());
        }
        printer->abort();
        painter.end();
        return false;
    }
    setPrinting(false);

    if (outcome != Outcome::Printed) {
        printer->abort();
    }
    painter.end();
    return outcome == Outcome::Printed;
}

bool DocumentPrinter::printPage(QPainter& painter, QPrinter* printer,
                                const PrintOptions& printOptions, const Model::Page& page)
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

void DocumentPrinter::setPrinting(bool printing)
{
    m_printing = printing;
    emit printingChanged(m_printing);
}

} // namespace zelmora
