#pragma once

#include <algorithm>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTest>

namespace zelmora::Test::Bitmaps {

// What the tests of the bitonal coders feed them: one bit a pixel, rows padded to whole bytes,
// most significant bit first, 1 for black.
using Bitmap = std::vector<unsigned char>;

int rowBytes(int width);
Bitmap blank(int width, int height);
void setPixel(Bitmap& bitmap, int width, int x, int y);
bool pixel(const Bitmap& bitmap, int width, int x, int y);
// Dark pixels of the image black.
Bitmap fromImage(const QImage& image);
// The padding bits after the last pixel of each row carry nothing: cleared.
void clearPadding(Bitmap& bitmap, int width, int height);

// A data-driven test of bitmaps: the columns of its table, a row of it, and in the test
// function the row's image, its padding cleared.
void addColumns();
void addRow(const QString& name, int width, int height, const Bitmap& bitmap);
struct Image
{
    int width = 0;
    int height = 0;
    Bitmap bitmap;
};
Image fetchImage();

// Compressed by an Encoder (writeRows, finish) in bands of bandRows rows, as the page renderer
// hands them over.
template<typename Encoder>
QByteArray encodeInBands(const Bitmap& bitmap, int width, int height, int bandRows)
{
    Encoder encoder(width, height);
    for (int top = 0; top < height; top += bandRows) {
        std::vector<char> band(
            bitmap.begin() + std::ptrdiff_t(top * rowBytes(width)),
            bitmap.begin() + std::ptrdiff_t(std::min(height, top + bandRows) * rowBytes(width)));
        if (!encoder.writeRows(band.data(), std::min(bandRows, height - top), rowBytes(width)))
            return {};
    }
    return encoder.finish();
}

// Fails the running test unless an Encoder of 16 x 2 pixels refuses rows beyond its height and
// gives nothing before it has had every row.
template<typename Encoder>
void verifyRowCount()
{
    std::vector<char> rows(3 * 2, 0);
    Encoder encoder(16, 2);
    QVERIFY(encoder.finish().isEmpty());
    QVERIFY(!encoder.writeRows(rows.data(), 3, 2));
    QVERIFY(encoder.writeRows(rows.data(), 1, 2));
    QVERIFY(encoder.finish().isEmpty());
    QVERIFY(encoder.writeRows(rows.data(), 1, 2));
    QVERIFY(!encoder.finish().isEmpty());
}

} // namespace zelmora::Test::Bitmaps
