#pragma once

#include <memory>

#include <QByteArray>

struct JpegState;

// Compresses an RGB image as baseline JPEG, row by row, into memory, with libjpeg (the
// SIMD-accelerated one Debian ships), so that a page is encoded band by band as it is rendered
// and never held whole.
//
// Rows hold three bytes a pixel, R, G and B. One object compresses one image on one thread.
class ColourEncoder
{
public:
    ColourEncoder(int width, int height, int quality);
    ~ColourEncoder();

    ColourEncoder(const ColourEncoder&) = delete;
    ColourEncoder& operator=(const ColourEncoder&) = delete;

    // The next count rows, rowBytes apart; false once compression has failed.
    bool writeRows(char* rows, int count, int rowBytes);
    // The JPEG data once every row has been written; empty on failure.
    QByteArray finish();

private:
    std::unique_ptr<JpegState> m_state;
    int m_height = 0;
    int m_row = 0;
    bool m_ok = false;
};
