/*
 * Checks the Group 4 coder by round trip. Each table row's bitmap is compressed by BitonalEncoder
 * in bands of 1 row, 7 rows and the whole height. The result is stored as the raw single strip of
 * a TIFF in a temporary folder, read back scanline by scanline through libtiff, and compared row
 * by row. A last check sets every padding bit and requires output byte for byte equal to that of
 * the clean bitmap.
 */
#include "plugins/djvu/codecs/bitonalencoder.h"
#include "tests/plugins/djvu/bitmaps.h"
#include "tests/support/testenvironment.h"

#include <cstring>
#include <tiffio.h>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

// The Group 4 coder against libtiff's decoder: every image must come back bit for bit.
using namespace zelmora::Test::Bitmaps;

namespace {

// The compressed data decoded by libtiff as the single strip of a Group 4 TIFF.
Bitmap decode(const QByteArray& data, int width, int height, const QString& folder)
{
    // Both handles below use this one path, so the file is written, closed and then reopened for
    // reading; each call overwrites the previous band size's file.
    const QByteArray path = (folder + QStringLiteral("/image.tif")).toLocal8Bit();
    TIFF* out = TIFFOpen(path.constData(), "w");
    if (!out)
        return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    // All rows go in one strip, so strip 0 written raw is the whole image.
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, std::uint32_t(height));
    // With min-is-white a set bit is black, the same convention as Bitmap, so decoded scanlines
    // compare without inversion.
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    QByteArray raw = data;
    // A raw strip is stored as already compressed, so libtiff's decoder sees exactly the encoder's
    // bytes; the copy gives the call a non-const buffer.
    TIFFWriteRawStrip(out, 0, raw.data(), raw.size());
    TIFFClose(out);

    TIFF* in = TIFFOpen(path.constData(), "r");
    if (!in)
        return {};
    // Sized like the source bitmap, so the size comparison in roundTrips fails only when decoding
    // returned empty.
    Bitmap bitmap(std::size_t(rowBytes(width) * height));
    for (int y = 0; y < height; ++y) {
        // TIFFReadScanline returns 1 on success; any other result gives up with an empty bitmap.
        if (TIFFReadScanline(in, bitmap.data() + y * rowBytes(width), std::uint32_t(y)) != 1) {
            TIFFClose(in);
            return {};
        }
    }
    TIFFClose(in);
    return bitmap;
}

} // namespace

class TestBitonalEncoder : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips_data();
    void roundTrips();
    void refusesRowsBeyondTheHeight();
};

void TestBitonalEncoder::roundTrips_data()
{
    addColumns();
    const auto add = [](const char* name, int width, int height, const Bitmap& bitmap) {
        addRow(QString::fromUtf8(name), width, height, bitmap);
    };

    add("white", 100, 50, blank(100, 50));
    add("black", 100, 50, Bitmap(std::size_t(rowBytes(100) * 50), 0xFF));
    // Widths on both sides of 8 and 64: row 1 sets the first pixel, row 2 the last, row 3 the
    // middle, so width 9 puts pixel 8 alone in the second byte.
    for (const int width : {1, 7, 8, 9, 63, 64, 65}) {
        Bitmap edges = blank(width, 4);
        setPixel(edges, width, 0, 1);
        setPixel(edges, width, width - 1, 2);
        setPixel(edges, width, width / 2, 3);
        addRow(QStringLiteral("edges, %1 wide").arg(width), width, 4, edges);
    }

    Bitmap checkerboard = blank(64, 16);
    for (int y = 0; y < 16; ++y) {
        // The start column alternates with the row's parity, so every pixel differs from the one
        // above it.
        for (int x = (y % 2); x < 64; x += 2)
            setPixel(checkerboard, 64, x, y);
    }
    add("checkerboard", 64, 16, checkerboard);

    // A fixed seed gives the same noise each run; random padding bits are cleared when the row is
    // fetched.
    QRandomGenerator random(12345);
    Bitmap noise = blank(333, 120);
    for (unsigned char& byte : noise)
        byte = static_cast<unsigned char>(random.bounded(256));
    add("noise", 333, 120, noise);

    // Runs longer than the longest make-up code (2560) and than the colour make-up codes (1728).
    Bitmap longRuns = blank(6000, 6);
    // Row 1 is black from 100 to 3099 (3000 pixels), row 3 from 0 to 1799, row 4 from 2000 to the
    // row's end (4000 pixels).
    for (int x = 100; x < 3100; ++x)
        setPixel(longRuns, 6000, x, 1);
    for (int x = 0; x < 1800; ++x)
        setPixel(longRuns, 6000, x, 3);
    for (int x = 2000; x < 6000; ++x)
        setPixel(longRuns, 6000, x, 4);
    add("long runs", 6000, 6, longRuns);

    QImage page(1275, 330, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(QPen(Qt::black, 3));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
    painter.drawText(30, 80, QStringLiteral("Bitonal text, as scanned books hold it"));
    painter.drawEllipse(QPoint(640, 200), 300, 100);
    // Lines every 37 pixels, each slanting 200 right over 80 down, give diagonal edges across the
    // bottom.
    for (int x = 0; x < 1275; x += 37)
        painter.drawLine(x, 250, x + 200, 330);
    painter.end();
    add("text and shapes", 1275, 330, fromImage(page));
}

void TestBitonalEncoder::roundTrips()
{
    const auto [width, height, bitmap] = fetchImage();
    // Removed with its contents when the test function returns.
    const QTemporaryDir folder;

    // With 50 rows, bands of 7 make seven full bands and a last one of 1 row.
    for (const int bandRows : {1, 7, height}) {
        const QByteArray data = encodeInBands<BitonalEncoder>(bitmap, width, height, bandRows);
        QVERIFY(!data.isEmpty());
        Bitmap decoded = decode(data, width, height, folder.path());
        // Checked before the row comparison so an empty decode fails here instead of being read
        // past its end.
        QCOMPARE(decoded.size(), bitmap.size());
        // Only pixel bits are compared: the fetched bitmap's padding is already clear.
        clearPadding(decoded, width, height);
        for (int y = 0; y < height; ++y) {
            QVERIFY2(std::memcmp(decoded.data() + y * rowBytes(width),
                                 bitmap.data() + y * rowBytes(width), std::size_t(rowBytes(width)))
                         == 0,
                     qPrintable(QStringLiteral("row %1 differs").arg(y)));
        }
    }
    // Padding bits are not the image's.
    Bitmap padded = bitmap;
    // Sets the unused low bits of each row's last byte: width 100 leaves 100 % 8 = 4 pixels there,
    // so 0xFF >> 4 = 0x0F; at a multiple of 8 the shift by 8 sets nothing.
    for (std::size_t i = 0; i < padded.size(); i += std::size_t(rowBytes(width)))
        padded[i + std::size_t(rowBytes(width)) - 1] |= 0xFF >> (width % 8 == 0 ? 8 : width % 8);
    QCOMPARE(encodeInBands<BitonalEncoder>(padded, width, height, height),
             encodeInBands<BitonalEncoder>(bitmap, width, height, height));
}

void TestBitonalEncoder::refusesRowsBeyondTheHeight()
{
    verifyRowCount<BitonalEncoder>();
}

ZELMORA_TEST_MAIN(TestBitonalEncoder)

#include "tst_bitonalencoder.moc"
