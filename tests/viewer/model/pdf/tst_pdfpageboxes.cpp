#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/imagebudget.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <memory>
#include <optional>

#include <QTemporaryDir>

using namespace zelmora;
using zelmora::Test::PdfBuilder;

namespace {

struct Box
{
    const char* name;
    QSizeF mediaBox;
    // [x1 y1 x2 y2] as written, when the page has a crop box.
    std::optional<QRectF> cropBox;
    QSizeF expected;
    // The lower right quarter of the media box is filled, and the page shows all of it.
    bool filled;
};

const QList<Box>& boxes()
{
    static const QList<Box> list = {
        {"empty crop box", PdfBuilder::letter, QRectF(QPointF(10, 10), QPointF(10, 10)),
         QSizeF(1, 1), false},
        {"inverted crop box", PdfBuilder::letter, QRectF(QPointF(100, 100), QPointF(-100, -100)),
         QSizeF(100, 100), false},
        {"negative media box", QSizeF(-100, -200), std::nullopt, QSizeF(100, 200), false},
        {"thousandth of a point", QSizeF(0.001, 0.001), std::nullopt, QSizeF(1, 1), false},
        {"200000 points", QSizeF(200000, 200000), std::nullopt, QSizeF(200000, 200000), true},
        {"1e9 points long", QSizeF(1, 1e9), std::nullopt, QSizeF(1, 1e6), false},
        {"1e9 points square", QSizeF(1e9, 1e9), std::nullopt, QSizeF(1e6, 1e6), true},
        {"1e30 points square", QSizeF(1e30, 1e30), std::nullopt, QSizeF(1e6, 1e6), false},
        {"letter", PdfBuilder::letter, std::nullopt, PdfBuilder::letter, true},
    };
    return list;
}

bool isDark(const QImage& image, qreal x, qreal y)
{
    return qGray(image.pixel(int(x * image.width()), int(y * image.height()))) < 128;
}

} // namespace

// Pages whose boxes are empty, inverted, tiny or enormous, read through the PDF document.
class TestPdfPageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sizeStaysWithinTheExtents_data();
    void sizeStaysWithinTheExtents();
    void renderingStaysWithinTheBudget();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<Model::Document> m_document;
};

void TestPdfPageBoxes::initTestCase()
{
    QVERIFY(m_folder.isValid());
    PdfBuilder builder;
    for (const Box& box : boxes()) {
        const int page = builder.addPage(box.mediaBox);
        if (box.cropBox) {
            builder.setCropBox(page, box.cropBox->left(), box.cropBox->top(), box.cropBox->right(),
                               box.cropBox->bottom());
        }
        if (box.filled) {
            const QSizeF& size = box.mediaBox;
            builder.fillRect(page, QRectF(QPointF(size.width() / 2, size.height() / 2), size / 2));
        }
    }
    m_document.reset(PdfDocumentFactory::instance()->loadDocument(
        builder.saveIn(m_folder.path(), QStringLiteral("boxes.pdf"))));
    QVERIFY(m_document);
    QCOMPARE(m_document->numberOfPages(), boxes().size());
}

void TestPdfPageBoxes::sizeStaysWithinTheExtents_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < boxes().size(); ++index) {
        QTest::newRow(boxes().at(index).name) << index;
    }
}

void TestPdfPageBoxes::sizeStaysWithinTheExtents()
{
    QFETCH(int, index);
    const Box& box = boxes().at(index);
    const std::unique_ptr<Model::Page> page(m_document->page(index));
    QVERIFY(page);
    QCOMPARE(page->size(), box.expected);

    // The whole page at the resolution that makes its longer side 100 pixels, turned or not: a
    // page beyond the extents is drawn scaled to its reported size, not cut to it.
    const qreal resolution = 72.0 * 100.0 / qMax(box.expected.width(), box.expected.height());
    for (const Rotation rotation : {Rotation0, Rotation90}) {
        const QImage image = page->render(resolution, resolution, rotation, QRect());
        if (box.name == QByteArrayLiteral("empty crop box")) {
            // Nothing to draw on a page without area.
            QVERIFY(image.isNull());
            continue;
        }
        QVERIFY(!image.isNull());
        QSizeF expected = box.expected * (resolution / 72.0);
        if (rotation == Rotation90) {
            expected.transpose();
        }
        QVERIFY2(qAbs(image.width() - expected.width()) <= 1.0
                     && qAbs(image.height() - expected.height()) <= 1.0,
                 qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
        if (box.filled) {
            // Lower right, turned clockwise: lower left.
            const qreal right = rotation == Rotation0 ? 0.8 : 0.2;
            QVERIFY(isDark(image, right, 0.8));
            QVERIFY(!isDark(image, 1.0 - right, 0.2));
        }
    }
}

void TestPdfPageBoxes::renderingStaysWithinTheBudget()
{
    const int index = 4;
    QCOMPARE(boxes().at(index).name, "200000 points");
    const std::unique_ptr<Model::Page> page(m_document->page(index));

    // At 72 dpi the whole page would be 200000 pixels square.
    QVERIFY(page->render(72.0, 72.0, Rotation0, QRect()).isNull());
    const int side = Model::maximumImageSide;
    QCOMPARE(page->render(72.0, 72.0, Rotation0, QRect(0, 0, side, side)).size(),
             QSize(side, side));
    QVERIFY(page->render(72.0, 72.0, Rotation0, QRect(0, 0, side + 1, side)).isNull());
}

ZELMORA_TEST_MAIN(TestPdfPageBoxes)

#include "tst_pdfpageboxes.moc"
