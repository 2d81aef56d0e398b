#include "common/workpool.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/documentviewprobe.h"
#include "tests/viewer/presentationsupport.h"
#include "viewer/documentview.h"
#include "viewer/presentationview.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"

#include <memory>
#include <sys/resource.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Generous: the budget of one image is 64 MiB, and the view holds a few of them at most.
constexpr qint64 peakMemoryBound = qint64(1536) << 20;

qint64 peakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// Lets every render started so far end and delivers its result, which may start more.
void settle()
{
    for (int round = 0; round < 3; ++round) {
        workPool()->waitForDone();
        QCoreApplication::processEvents();
    }
}

void paintThumbnails(const DocumentView& view)
{
    QImage image(200, 1600, QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < 2; ++round) {
        QPainter painter(&image);
        view.thumbnailsScene()->render(&painter);
        painter.end();
        settle();
    }
}

} // namespace

// The document view over pages with an empty crop box, a negative media box, boxes of 10^9 points
// and a page of 200000 points square between two Letter pages: laid out in every mode, zoomed to
// the largest step, turned, shown as thumbnails and as a presentation, printed and exported,
// without a crash and within a bound on the process's peak memory.
class TestDocumentViewBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyModeZoomAndRotation();
    void presentation();
    void printAndExport();

private:
    QTemporaryDir m_folder;
    QString m_path;
};

void TestDocumentViewBoxes::initTestCase()
{
    QVERIFY(m_folder.isValid());
    PdfBuilder builder;
    builder.addPage();
    builder.setCropBox(builder.addPage(), 10, 10, 10, 10);
    builder.addPage(QSizeF(-100, -200));
    builder.addPage(QSizeF(1, 1e9));
    builder.addPage(QSizeF(1e9, 1e9));
    builder.fillRect(builder.addPage(QSizeF(200000, 200000)), QRectF(0, 0, 100000, 100000));
    builder.addPage();
    m_path = builder.saveIn(m_folder.path(), QStringLiteral("boxes.pdf"));
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewBoxes::cleanup()
{
    QVERIFY2(peakResidentBytes() < peakMemoryBound,
             qPrintable(QStringLiteral("peak %1 MiB").arg(peakResidentBytes() >> 20)));
}

void TestDocumentViewBoxes::everyModeZoomAndRotation()
{
    const std::unique_ptr<DocumentView> view = openShownView(m_path);
    QVERIFY(view);
    QCOMPARE(view->numberOfPages(), 7);
    paintThumbnails(*view);

    const qreal largest = Settings::instance()->documentView().maximumScaleFactor();
    for (int mode = 0; mode < NumberOfLayoutModes; ++mode) {
        view->setLayoutMode(LayoutMode(mode));
        for (const qreal scaleFactor : {1.0, largest}) {
            view->setScaleFactor(scaleFactor);
            view->zoomIn();
            for (int page = 1; page <= view->numberOfPages(); ++page) {
                view->jumpToPage(page, false, 0.5, 0.5);
                settle();
            }
            view->rotateRight();
            settle();
        }
    }
    // A rubber band too small to see zooms to its page's corner as far as the view goes.
    for (PageItem* item : pageItems(*view)) {
        emit item->zoomToSelection(item->index() + 1, QRectF(0.5, 0.5, 1e-6, 1e-6));
        settle();
    }
    for (const PageItem* item : pageItems(*view)) {
        const QRectF rect = item->uncroppedBoundingRect();
        QVERIFY(qMax(rect.width(), rect.height()) <= PageItem::maximumExtent);
    }
    paintThumbnails(*view);
}

void TestDocumentViewBoxes::presentation()
{
    const std::unique_ptr<DocumentView> view = openShownView(m_path);
    QVERIFY(view);
    view->startPresentation();
    const QPointer<PresentationView> presentation = findPresentation();
    QVERIFY(presentation);
    for (int page = 1; page <= view->numberOfPages(); ++page) {
        presentation->jumpToPage(page);
        presentation->zoomIn();
        presentation->rotateRight();
        settle();
    }
    presentation->close();
    QTRY_VERIFY_WITH_TIMEOUT(presentation.isNull(), zelmora::Test::tryTimeoutMs);
}

void TestDocumentViewBoxes::printAndExport()
{
    const std::unique_ptr<DocumentView> view = openShownView(m_path);
    QVERIFY(view);
    for (int page = 1; page <= view->numberOfPages(); ++page) {
        // Whether such a page exports is not the point; that it neither crashes nor makes one
        // huge image is.
        view->exportPageToPdf(page, m_folder.filePath(QStringLiteral("page%1.pdf").arg(page)));
    }
    // The page of 200000 points exports, as one image within the budget.
    QVERIFY(view->exportPageToPdf(6, m_folder.filePath(QStringLiteral("large.pdf"))));

    // A PDF printer renders at 1200 dpi: the large page is too large even at the lower
    // resolution, and the Letter page after it prints in bands.
    for (const int first : {6, 7}) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_folder.filePath(QStringLiteral("printed%1.pdf").arg(first)));
        printer.setFromTo(first, 7);
        QCOMPARE(view->print(&printer), first == 7);
    }
}

ZELMORA_TEST_MAIN(TestDocumentViewBoxes)

#include "tst_documentviewboxes.moc"
