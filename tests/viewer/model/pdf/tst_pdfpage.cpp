/*
 * Builds a five-page PDF with PdfBuilder in a temporary folder, loads it through the PDF document
 * factory and checks pages against it: the size a stored rotation gives, the image size and
 * orientation render returns for given resolutions, turns and sub-rectangles, the paper color,
 * refusal to render a huge page whole, and the first page's links with their targets and areas.
 * initTestCase fills every member, and each other test reads m_marked, m_turned, m_huge or m_links
 * from it. Pages and links are held in unique_ptr, so they are deleted with the test object.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <memory>
#include <vector>

using namespace zelmora;

class TestPdfPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sizeFollowsTheStoredRotation();

    void renderSize_data();
    void renderSize();
    void renderTurnsClockwise();
    void renderUsesThePaperColor();
    void hugePageRendersOnlyInParts();

    void links_data();
    void links();
    void linkAreas();

private:
    QTemporaryDir m_directory;
    // Declared before the pages and links, so in reverse-order destruction it is destroyed after
    // them.
    std::unique_ptr<Model::Document> m_document;
    std::unique_ptr<Model::Page> m_marked;
    std::unique_ptr<Model::Page> m_turned;
    std::unique_ptr<Model::Page> m_huge;
    std::vector<std::unique_ptr<Model::Link>> m_links;
};

namespace {

using Destination = Test::PdfBuilder::Destination;

// Marks a link coordinate that must stay unset; sameCoordinate matches NaN only with NaN, because
// NaN compares unequal even to itself.
constexpr qreal unchanged = std::numeric_limits<qreal>::quiet_NaN();

// The first page carries a black square in its top-left corner and every kind of link, in areas
// of whole points as Poppler rounds them.
const QRectF mark {0, 0, 100, 50};

bool sameCoordinate(qreal actual, qreal expected)
{
    return qIsNaN(expected) ? qIsNaN(actual) : qAbs(actual - expected) < 1e-6;
}

bool isBlack(const QImage& image, int x, int y)
{
    // Gray below 64 of 255 counts as black, so a pixel need not be pure black to pass.
    return qGray(image.pixel(x, y)) < 64;
}

QRectF linkArea(int index)
{
    // Eight 61 by 40 point cells per row, rows 80 points apart from 40 points down: index 9 gives
    // x 61, y 120.
    return QRectF(61 * (index % 8), 40 + 80 * (index / 8), 61, 40);
}

} // namespace

void TestPdfPage::initTestCase()
{
    QVERIFY(m_directory.isValid());

    Test::PdfBuilder builder;
    // Page 0, the one whose links and mark the tests read.
    const int marked = builder.addPage();
    builder.fillRect(marked, mark);
    builder.addPage();
    builder.addPage();
    // Page 3 is stored 200 by 100 with rotation 90, which sizeFollowsTheStoredRotation expects to
    // see as 100 by 200.
    builder.addPage(QSizeF(200, 100), 90);
    // Page 4 is 14400 points square, 60000 pixels a side at 300 dpi (14400 / 72 * 300).
    builder.addPage(QSizeF(14400, 14400));

    // Positions are PDF user space (origin bottom-left); Poppler rounds them to whole points.
    const QList<Destination> destinations {
        {2, 153.0, 594.0, false},
        {2, std::nullopt, std::nullopt, false},
        {3, std::nullopt, std::nullopt, true},
        {3, -50.0, 900.0, false},
        {3, 900.0, -10.0, false},
        {0, 10.0, 10.0, false},
        {9, 10.0, 10.0, false},
    };
    // Each link takes the next grid cell, so this order, then the remote, URI and launch links,
    // fixes the indexes 0 to 9 that links_data names.
    int index = 0;
    for (const Destination& destination : destinations) {
        builder.addGoToLink(marked, linkArea(index++), destination);
    }
    builder.addRemoteGoToLink(marked, linkArea(index++), QStringLiteral("other.pdf"),
                              {9, 100.0, 200.0, false});
    builder.addUriLink(marked, linkArea(index++), QStringLiteral("https://example.org/a?b=c"));
    builder.addLaunchLink(marked, linkArea(index++), QStringLiteral("tool.exe"));

    // loadDocument hands back a raw pointer that m_document now deletes.
    m_document.reset(PdfDocumentFactory::instance()->loadDocument(
        builder.saveIn(m_directory.path(), QStringLiteral("pages.pdf"))));
    QVERIFY(m_document != nullptr);
    QCOMPARE(m_document->numberOfPages(), 5);
    m_marked.reset(m_document->page(0));
    m_turned.reset(m_document->page(3));
    m_huge.reset(m_document->page(4));
    // Each pointer goes into a unique_ptr, so m_links deletes every link when the test ends.
    for (Model::Link* link : m_marked->links()) {
        m_links.emplace_back(link);
    }
}

void TestPdfPage::sizeFollowsTheStoredRotation()
{
    // A page added without a size measures 612 by 792 points.
    QCOMPARE(m_marked->size(), QSizeF(612, 792));
    QCOMPARE(m_turned->size(), QSizeF(100, 200));
    // At 72 dpi one pixel per point, so even with Rotation0 the image follows the stored turn.
    QCOMPARE(m_turned->render(72, 72, Rotation0, QRect()).size(), QSize(100, 200));
}

void TestPdfPage::renderSize_data()
{
    QTest::addColumn<qreal>("horizontal");
    QTest::addColumn<qreal>("vertical");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("size");

    QTest::newRow("whole page") << 72.0 << 72.0 << 0 << QRect() << QSize(612, 792);
    // Each axis scales by its own resolution: 612 * 144 / 72 = 1224 and 792 * 36 / 72 = 396.
    QTest::newRow("whole page, two resolutions")
        << 144.0 << 36.0 << 0 << QRect() << QSize(1224, 396);
    QTest::newRow("quarter turn") << 72.0 << 72.0 << 1 << QRect() << QSize(792, 612);
    QTest::newRow("half turn") << 72.0 << 72.0 << 2 << QRect() << QSize(612, 792);
    QTest::newRow("three quarter turn") << 72.0 << 72.0 << 3 << QRect() << QSize(792, 612);
    // A given rectangle sets the image size whatever the resolution.
    QTest::newRow("rectangle") << 150.0 << 150.0 << 0 << QRect(10, 20, 300, 40) << QSize(300, 40);
    // At 150 dpi the turned page is 1650 by 1275 pixels, so x 1500 to 1600 and y 10 to 710 fit
    // inside it.
    QTest::newRow("rectangle of a turned page")
        << 150.0 << 150.0 << 1 << QRect(1500, 10, 100, 700) << QSize(100, 700);
}

void TestPdfPage::renderSize()
{
    QFETCH(qreal, horizontal);
    QFETCH(qreal, vertical);
    QFETCH(int, rotation);
    QFETCH(QRect, rect);
    QFETCH(QSize, size);

    const QImage image = m_marked->render(horizontal, vertical, Rotation(rotation), rect);
    QVERIFY(!image.isNull());
    // Fails only on size; isNull above catches a failed render first.
    QCOMPARE(image.size(), size);
}

// The mark sits in the top-left corner; a quarter turn clockwise brings it to the top right.
void TestPdfPage::renderTurnsClockwise()
{
    const QImage upright = m_marked->render(72, 72, Rotation0, QRect());
    // The mark covers x 0 to 100 and y 0 to 50: x 90 is inside, x 110 and y 60 outside.
    QVERIFY(isBlack(upright, 90, 40));
    QVERIFY(!isBlack(upright, 110, 40));
    QVERIFY(!isBlack(upright, 40, 60));

    const QImage turned = m_marked->render(72, 72, Rotation90, QRect());
    // Turned, the image is 792 by 612 and the mark covers x 742 to 792, y 0 to 100.
    QVERIFY(isBlack(turned, 792 - 40, 90));
    QVERIFY(!isBlack(turned, 792 - 40, 110));
    QVERIFY(!isBlack(turned, 40, 40));

    const QImage part = m_marked->render(72, 72, Rotation90, QRect(792 - 60, 0, 60, 120));
    // The part starts at x 732, so its pixel (20, 90) is pixel (752, 90) of the whole turned page.
    QVERIFY(isBlack(part, 20, 90));
    QVERIFY(!isBlack(part, 20, 110));
}

void TestPdfPage::renderUsesThePaperColor()
{
    m_document->setPaperColor(QColor(Qt::yellow));
    const QImage image = m_marked->render(72, 72, Rotation0, QRect(0, 0, 200, 200));
    // White comes back before the checks, so a failing compare cannot leave yellow paper for later
    // tests.
    m_document->setPaperColor(QColor(Qt::white));

    // (150, 150) lies outside the mark and shows the paper; (50, 25) lies inside it.
    QCOMPARE(image.pixelColor(150, 150), QColor(Qt::yellow));
    QVERIFY(isBlack(image, 50, 25));
    QCOMPARE(m_marked->render(72, 72, Rotation0, QRect(0, 0, 200, 200)).pixelColor(150, 150),
             QColor(Qt::white));
}

void TestPdfPage::hugePageRendersOnlyInParts()
{
    QCOMPARE(m_huge->size(), QSizeF(14400, 14400));
    // 60000 pixels a side, whole or as a rectangle of the same size, gives a null image.
    QVERIFY(m_huge->render(300, 300, Rotation0, QRect()).isNull());
    QVERIFY(m_huge->render(300, 300, Rotation90, QRect(0, 0, 60000, 60000)).isNull());

    // A small part at the page's middle still renders; the page is blank there, so it is white.
    const QImage part = m_huge->render(300, 300, Rotation0, QRect(30000, 30000, 256, 128));
    QCOMPARE(part.size(), QSize(256, 128));
    QCOMPARE(part.pixelColor(10, 10), QColor(Qt::white));
}

void TestPdfPage::links_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("page");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<qreal>("top");
    QTest::addColumn<QString>("urlOrFileName");

    // 153 / 612 = 0.25, and y 594 from the bottom is (792 - 594) / 792 = 0.25 from the top.
    QTest::newRow("position") << 0 << 2 << 0.25 << 0.25 << QString();
    QTest::newRow("null left and top") << 1 << 2 << unchanged << unchanged << QString();
    QTest::newRow("fit") << 2 << 3 << unchanged << unchanged << QString();
    // x -50 falls left of the page and y 900 above its top of 792, so both clamp to 0.
    QTest::newRow("before the page clamps to 0") << 3 << 3 << 0.0 << 0.0 << QString();
    // x 900 passes the width 612 and y -10 lies below the bottom, so both clamp to 1.
    QTest::newRow("past the page clamps to 1") << 4 << 3 << 1.0 << 1.0 << QString();
    QTest::newRow("page 0 becomes the first") << 5 << 1 << 0.0 << 0.0 << QString();
    // Poppler reports page 0 for a page of this file beyond the last.
    QTest::newRow("beyond the last in this file") << 6 << 1 << 0.0 << 0.0 << QString();
    QTest::newRow("other file keeps its page but no position")
        << 7 << 9 << unchanged << unchanged << QStringLiteral("other.pdf");
    // Links that open no page report page -1.
    QTest::newRow("URL") << 8 << -1 << unchanged << unchanged
                         << QStringLiteral("https://example.org/a?b=c");
    QTest::newRow("launch") << 9 << -1 << unchanged << unchanged << QStringLiteral("tool.exe");
}

void TestPdfPage::links()
{
    QFETCH(int, index);
    QFETCH(int, page);
    QFETCH(qreal, left);
    QFETCH(qreal, top);
    QFETCH(QString, urlOrFileName);

    QCOMPARE(m_links.size(), std::size_t(10));
    const Model::Link& link = *m_links.at(index);
    QCOMPARE(link.page, page);
    QVERIFY2(sameCoordinate(link.left, left), qPrintable(QString::number(link.left)));
    QVERIFY2(sameCoordinate(link.top, top), qPrintable(QString::number(link.top)));
    // QCOMPARE treats a null and an empty QString as equal, so nullness is checked on its own.
    QCOMPARE(link.urlOrFileName.isNull(), urlOrFileName.isNull());
    QCOMPARE(link.urlOrFileName, urlOrFileName);
}

// Poppler rounds link rectangles to whole points, so an edge may move by one point.
void TestPdfPage::linkAreas()
{
    QCOMPARE(m_links.size(), std::size_t(10));
    for (std::size_t index = 0; index < m_links.size(); ++index) {
        const QRectF area = linkArea(int(index));
        const QRectF actual = m_links.at(index)->boundary.boundingRect();
        // The boundary is in fractions of the page; multiplying by 612 and 792 gives points from
        // the top-left corner, as linkArea uses.
        const QRectF points(actual.x() * 612, actual.y() * 792, actual.width() * 612,
                            actual.height() * 792);
        QVERIFY2(qAbs(points.left() - area.left()) <= 1 && qAbs(points.top() - area.top()) <= 1
                     && qAbs(points.right() - area.right()) <= 1
                     && qAbs(points.bottom() - area.bottom()) <= 1,
                 qPrintable(QStringLiteral("link %1 covers %2 %3 %4 %5 points")
                                .arg(index)
                                .arg(points.left())
                                .arg(points.top())
                                .arg(points.width())
                                .arg(points.height())));
    }
}

ZELMORA_TEST_MAIN(TestPdfPage)

#include "tst_pdfpage.moc"
