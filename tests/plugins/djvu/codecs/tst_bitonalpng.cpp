/*
 * Writes each bitmap through BitonalPng at 300 dpi, in bands of 1 row, 7 rows and the whole
 * height. It decodes the bytes with QImage::fromData and checks the size, the depth of 1, the
 * resolution in dots per metre and every pixel against the source. Other tests give only some rows
 * and expect the rest white, and feed input the writer must refuse.
 */
#include "plugins/djvu/codecs/bitonalpng.h"
#include "tests/plugins/djvu/bitmaps.h"
#include "tests/support/testenvironment.h"

#include <cmath>

#include <QImage>
#include <QRandomGenerator>

// The PNG files of exported bitonal pages, read back by Qt's own PNG reader: every pixel, the
// resolution, and white where no rows were given.
using namespace zelmora::Test::Bitmaps;

namespace {

constexpr int dotsPerInch = 300;

// Gives only the first rowsGiven rows, with the last band cut short by the min. A refused band
// returns empty bytes, which the callers then see as a null image.
QByteArray writeInBands(const Bitmap& bitmap, int width, int height, int rowsGiven, int bandRows)
{
    BitonalPng png(width, height, dotsPerInch);
    for (int top = 0; top < rowsGiven; top += bandRows) {
        const int count = std::min(bandRows, rowsGiven - top);
        if (!png.writeRows(reinterpret_cast<const char*>(bitmap.data()) + top * rowBytes(width),
                           count, rowBytes(width)))
            return {};
    }
    return png.finish();
}

} // namespace

class TestBitonalPng : public QObject
{
    Q_OBJECT

private slots:
    void readsBackAsWritten_data();
    void readsBackAsWritten();
    void rowsNotGivenAreWhite();
    void refusesWhatCannotBeAnImage();
};

void TestBitonalPng::readsBackAsWritten_data()
{
    addColumns();
    addRow(QStringLiteral("white"), 100, 50, blank(100, 50));
    addRow(QStringLiteral("black"), 100, 50, Bitmap(std::size_t(rowBytes(100) * 50), 0xFF));
    for (const int width : {1, 7, 8, 9, 65}) {
        Bitmap edges = blank(width, 4);
        setPixel(edges, width, 0, 1);
        setPixel(edges, width, width - 1, 2);
        setPixel(edges, width, width / 2, 3);
        addRow(QStringLiteral("edges, %1 wide").arg(width), width, 4, edges);
    }
    QRandomGenerator random(2026);
    Bitmap noise = blank(333, 120);
    for (unsigned char& byte : noise)
        byte = static_cast<unsigned char>(random.bounded(256));
    addRow(QStringLiteral("noise"), 333, 120, noise);
}

void TestBitonalPng::readsBackAsWritten()
{
    const auto [width, height, bitmap] = fetchImage();

    for (const int bandRows : {1, 7, height}) {
        const QImage image
            = QImage::fromData(writeInBands(bitmap, width, height, height, bandRows), "PNG");
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(width, height));
        QCOMPARE(image.depth(), 1);
        // 300 / 0.0254 = 11811.02, rounded to 11811.
        const int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
        QCOMPARE(image.dotsPerMeterX(), dotsPerMetre);
        QCOMPARE(image.dotsPerMeterY(), dotsPerMetre);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // A grey value below 128 counts as black, matching a set source bit.
                const bool black = qGray(image.pixel(x, y)) < 128;
                QVERIFY2(black == pixel(bitmap, width, x, y),
                         qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        }
    }
}

void TestBitonalPng::rowsNotGivenAreWhite()
{
    const Bitmap black(std::size_t(rowBytes(20) * 10), 0xFF);
    // Only rows 0 to 3 are given, in bands of 3 and then 1. Column 7 must be black there and white
    // in rows 4 to 9.
    const QImage image = QImage::fromData(writeInBands(black, 20, 10, 4, 3), "PNG");
    QCOMPARE(image.size(), QSize(20, 10));
    for (int y = 0; y < 10; ++y)
        QCOMPARE(qGray(image.pixel(7, y)) < 128, y < 4);
}

void TestBitonalPng::refusesWhatCannotBeAnImage()
{
    const char rows[4] = {};
    BitonalPng png(16, 1, dotsPerInch);
    // A one-row image refuses two rows, takes one, then refuses any more. It still finishes with
    // data.
    QVERIFY(!png.writeRows(rows, 2, 2));
    QVERIFY(png.writeRows(rows, 1, 2));
    QVERIFY(!png.writeRows(rows, 1, 2));
    QVERIFY(!png.finish().isEmpty());

    // A zero side gives no image at all.
    QVERIFY(BitonalPng(0, 10, dotsPerInch).finish().isEmpty());
    QVERIFY(BitonalPng(10, 0, dotsPerInch).finish().isEmpty());
    // Some 2.3 GB of rows, more than one page's image may hold.
    BitonalPng huge(150000, 125000, dotsPerInch);
    // 150000 pixels make 18750 bytes a row; times 125000 rows that is 2,343,750,000 bytes, so even
    // the first row is refused and nothing is produced.
    QVERIFY(!huge.writeRows(rows, 1, 2));
    QVERIFY(huge.finish().isEmpty());
}

ZELMORA_TEST_MAIN(TestBitonalPng)

#include "tst_bitonalpng.moc"
