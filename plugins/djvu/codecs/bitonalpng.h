#pragma once

#include <QByteArray>

// A one-bit image written as a PNG file, for a bitonal page's exported image. The rows come as the
// renderer gives them, one bit a pixel, most significant first, 1 for black, and stay as they are:
// the file holds them as indices into a palette of white and black. The page's resolution goes
// into the file; rows never given are white.
//
// One object makes one image on one thread.
class BitonalPng
{
public:
    BitonalPng(int width, int height, int dotsPerInch);

    // The next count rows, rowBytes apart; false when there are more rows than the height.
    bool writeRows(const char* rows, int count, int rowBytes);
    // The file; empty when the image has no pixels or is too large to be held.
    QByteArray finish();

private:
    const int m_width = 0;
    const int m_height = 0;
    const int m_dotsPerInch = 0;
    const int m_rowBytes = 0;
    int m_rows = 0;
    // Each row given so far after its filter byte (0, none), as the file's image data holds them
    // before compression.
    QByteArray m_data;
};
