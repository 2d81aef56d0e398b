#include "plugins/djvu/codecs/jbig2genericencoder.h"
#include "plugins/djvu/codecs/mqencoder.h"
#include "plugins/djvu/pdfwriter/charactercodes.h"
#include "plugins/djvu/pdfwriter/convertedpage.h"
#include "plugins/djvu/pdfwriter/imagestore.h"
#include "plugins/djvu/pdfwriter/pdffilewriter.h"
#include "tests/plugins/djvu/bitmaps.h"
#include "tests/support/testenvironment.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <poppler-qt6.h>

// The JBIG2 coder against Poppler's decoder: every mask, written into a PDF as the converter
// writes a compound page's mask and drawn at one pixel a point, must come back bit for bit.
using namespace zelmora::Test::Bitmaps;

namespace {

QStringList popplerMessages;

void collectPopplerMessage(const QString& message, const QVariant&)
{
    popplerMessages.append(message);
}

// The arithmetic-coded data of a bitmap coded the plain way: every pixel's context gathered pixel
// by pixel, white outside the image, and every pixel of a row that differs from the one above
// coded on its own, in the order and with the contexts the coder's header announces.
QByteArray codedPixelByPixel(const Bitmap& bitmap, int width, int height)
{
    const auto at = [&](int x, int y) {
        return unsigned(x >= 0 && x < width && y >= 0 && pixel(bitmap, width, x, y));
    };
    MqEncoder coder(1 << 16);
    bool previousTypical = false;
    for (int y = 0; y < height; ++y) {
        bool typical = true;
        for (int x = 0; x < width && typical; ++x)
            typical = at(x, y) == at(x, y - 1);
        coder.encode(0x9B25, typical != previousTypical ? 1U : 0U);
        previousTypical = typical;
        if (typical)
            continue;
        for (int x = 0; x < width; ++x) {
            unsigned context = 0;
            for (int dx = -2; dx <= 2; ++dx)
                context = context << 1 | at(x + dx, y - 2);
            for (int dx = -3; dx <= 3; ++dx)
                context = context << 1 | at(x + dx, y - 1);
            for (int dx = -4; dx <= -1; ++dx)
                context = context << 1 | at(x + dx, y);
            coder.encode(context, at(x, y));
        }
    }
    return coder.finish();
}

// A PDF of one page of width x height points with the mask drawn over it as a stencil, through
// the converter's own PDF writer; empty on failure.
QString writePdf(const QByteArray& mask, int width, int height, const QString& folder)
{
    ImageStore store;
    QString error;
    ConvertedImage image;
    image.name = "Mk";
    image.encoding = ConvertedImage::Encoding::Jbig2;
    image.width = width;
    image.height = height;
    image.bitsPerComponent = 1;
    image.stencil = true;
    if (!store.open(folder, &error) || !store.append(mask, &image.span))
        return {};
    ConvertedPage page;
    page.widthPoints = width;
    page.heightPoints = height;
    page.images.push_back(image);
    page.contents = qCompress("q " + QByteArray::number(width) + " 0 0 "
                              + QByteArray::number(height) + " 0 0 cm /Mk Do Q\n")
                        .mid(4);
    const CharacterCodes codes;
    const QString path = folder + QStringLiteral("/mask.pdf");
    PdfFileWriter writer(1, store);
    const bool written = writer.open(path, &error) && writer.addPage(0, page, &error)
        && writer.finish({}, codes, &error);
    return written ? path : QString();
}

} // namespace

class TestJbig2GenericEncoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTripsThroughPoppler_data();
    void roundTripsThroughPoppler();
    void codesAsPixelByPixel_data();
    void codesAsPixelByPixel();
    void refusesRowsBeyondTheHeight();
};

void TestJbig2GenericEncoder::initTestCase()
{
    Poppler::setDebugErrorFunction(collectPopplerMessage, QVariant());
}

void TestJbig2GenericEncoder::roundTripsThroughPoppler_data()
{
    addColumns();

    addRow(QStringLiteral("empty"), 100, 50, blank(100, 50));
    addRow(QStringLiteral("full"), 100, 50, Bitmap(std::size_t(rowBytes(100) * 50), 0xFF));
    Bitmap single = blank(101, 37);
    setPixel(single, 101, 50, 18);
    addRow(QStringLiteral("single pixel"), 101, 37, single);
    Bitmap corners = blank(45, 9);
    for (const QPoint corner : {QPoint(0, 0), QPoint(44, 0), QPoint(0, 8), QPoint(44, 8)})
        setPixel(corners, 45, corner.x(), corner.y());
    addRow(QStringLiteral("corners"), 45, 9, corners);
    // Widths about multiples of 8 and 32, where the coder's bytes and a decoder's words end.
    for (const int width : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65}) {
        Bitmap column = blank(width, 20);
        for (int y = 3; y < 20; ++y)
            setPixel(column, width, width - 1, y);
        addRow(QStringLiteral("right column, %1 wide").arg(width), width, 20, column);
    }

    QRandomGenerator random(2026);
    const auto noise = [&random](int width, int height) {
        Bitmap bitmap = blank(width, height);
        for (unsigned char& byte : bitmap)
            byte = static_cast<unsigned char>(random.bounded(256));
        return bitmap;
    };
    addRow(QStringLiteral("one row of noise"), 300, 1, noise(300, 1));
    addRow(QStringLiteral("noise"), 333, 120, noise(333, 120));
    // Rows that repeat the one above, and white rows after black ones, which typical prediction
    // codes apart.
    Bitmap stripes = noise(77, 30);
    for (int y = 0; y < 30; ++y) {
        const auto row = stripes.begin() + std::ptrdiff_t(y * rowBytes(77));
        if (y % 6 >= 3)
            std::fill(row, row + rowBytes(77), 0);
        else if (y % 3 != 0)
            std::copy(row - rowBytes(77), row, row);
    }
    addRow(QStringLiteral("repeated and white rows"), 77, 30, stripes);

    // Typeset text: the committed LaTeX form drawn at 150 dpi.
    const std::unique_ptr<Poppler::Document> document
        = Poppler::Document::load(QStringLiteral(ZELMORA_TEST_DATA_DIR "/latex-form.pdf"));
    QVERIFY(document);
    const QImage text = document->page(0)->renderToImage(150, 150);
    QVERIFY(!text.isNull());
    addRow(QStringLiteral("text"), text.width(), text.height(), fromImage(text));
}

void TestJbig2GenericEncoder::roundTripsThroughPoppler()
{
    const auto [width, height, bitmap] = fetchImage();

    const QByteArray data = encodeInBands<Jbig2GenericEncoder>(bitmap, width, height, height);
    QVERIFY(!data.isEmpty());
    // Padding bits are not the image's, and bands are only how rows arrive.
    Bitmap padded = bitmap;
    for (std::size_t i = 0; i < padded.size(); i += std::size_t(rowBytes(width)))
        padded[i + std::size_t(rowBytes(width)) - 1] |= 0xFF >> (width % 8 == 0 ? 8 : width % 8);
    for (const int bandRows : {1, 7})
        QCOMPARE(encodeInBands<Jbig2GenericEncoder>(padded, width, height, bandRows), data);

    const QTemporaryDir folder;
    const QString path = writePdf(data, width, height, folder.path());
    QVERIFY(!path.isEmpty());
    popplerMessages.clear();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    QVERIFY(document);
    const QImage drawn = document->page(0)->renderToImage(72, 72);
    QCOMPARE(popplerMessages, QStringList());
    QCOMPARE(drawn.size(), QSize(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((qGray(drawn.pixel(x, y)) < 128) != pixel(bitmap, width, x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y)));
        }
    }
}

void TestJbig2GenericEncoder::codesAsPixelByPixel_data()
{
    roundTripsThroughPoppler_data();
}

// The white runs that the coder codes at once, and the neighbours it reads a byte at a time, must
// come to the same decisions as coding each pixel in its gathered context.
void TestJbig2GenericEncoder::codesAsPixelByPixel()
{
    const auto [width, height, bitmap] = fetchImage();

    const QByteArray data = encodeInBands<Jbig2GenericEncoder>(bitmap, width, height, 5);
    const QByteArray plain = codedPixelByPixel(bitmap, width, height);
    QVERIFY(data.endsWith(plain));
    // Two segment headers, the page information and the region's header before the coded data.
    QCOMPARE(data.size() - plain.size(), 2 * 11 + 19 + 26);
}

void TestJbig2GenericEncoder::refusesRowsBeyondTheHeight()
{
    verifyRowCount<Jbig2GenericEncoder>();
}

ZELMORA_TEST_MAIN(TestJbig2GenericEncoder)

#include "tst_jbig2genericencoder.moc"
