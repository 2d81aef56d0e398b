/*
 * Packs 1-bit images into byte rows for the DjVu plugin tests and passes them through Qt test
 * data. Each row takes rowBytes(width) bytes, with the leftmost pixel in the high bit of its byte
 * and a set bit meaning black. addRow stores a bitmap under the columns made by addColumns, and
 * fetchImage reads it back with the padding bits cleared.
 */
#include "tests/plugins/djvu/bitmaps.h"

#include <QTest>

namespace zelmora::Test::Bitmaps {

int rowBytes(int width)
{
    // Rounds up to whole bytes: width 10 needs 2 bytes, width 8 needs 1.
    return (width + 7) / 8;
}

Bitmap blank(int width, int height)
{
    return Bitmap(std::size_t(rowBytes(width) * height), 0);
}

void setPixel(Bitmap& bitmap, int width, int x, int y)
{
    // x / 8 picks the byte and 0x80 >> (x % 8) the bit, high bit first: x 10 in a row of width 12
    // is byte 1 of the row, mask 0x20.
    bitmap[std::size_t(y * rowBytes(width) + x / 8)] |= 0x80 >> (x % 8);
}

bool pixel(const Bitmap& bitmap, int width, int x, int y)
{
    return (bitmap[std::size_t(y * rowBytes(width) + x / 8)] & (0x80 >> (x % 8))) != 0;
}

Bitmap fromImage(const QImage& image)
{
    const QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    Bitmap bitmap = blank(mono.width(), mono.height());
    // The palette order of Format_Mono is not fixed, so comparing the gray of both entries tells
    // which index is the darker one.
    const bool blackIsOne = qGray(mono.color(1)) < qGray(mono.color(0));
    for (int y = 0; y < mono.height(); ++y) {
        for (int x = 0; x < mono.width(); ++x) {
            if ((mono.pixelIndex(x, y) == 1) == blackIsOne)
                setPixel(bitmap, mono.width(), x, y);
        }
    }
    return bitmap;
}

void clearPadding(Bitmap& bitmap, int width, int height)
{
    if (width % 8 == 0)
        return;
    // Keeps the top width % 8 bits of each row's last byte: width 10 leaves 2, so keep is 0xC0 and
    // the 6 padding bits are zeroed.
    const unsigned char keep = static_cast<unsigned char>(0xFF << (8 - width % 8));
    for (int y = 0; y < height; ++y)
        bitmap[std::size_t((y + 1) * rowBytes(width) - 1)] &= keep;
}

void addColumns()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("pixels");
}

void addRow(const QString& name, int width, int height, const Bitmap& bitmap)
{
    QTest::newRow(qPrintable(name))
        << width << height
        << QByteArray(reinterpret_cast<const char*>(bitmap.data()), qsizetype(bitmap.size()));
}

Image fetchImage()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, pixels);
    Image image {width, height, Bitmap(pixels.cbegin(), pixels.cend())};
    // Clearing the padding makes bitmaps compare equal however the stored row set its spare bits.
    clearPadding(image.bitmap, width, height);
    return image;
}

} // namespace zelmora::Test::Bitmaps
