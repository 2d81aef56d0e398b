#pragma once

#include "plugins/djvu/codecs/mqencoder.h"

#include <vector>

#include <QByteArray>

// Compresses a bitonal image as JBIG2, the way a PDF JBIG2Decode stream without globals holds
// one page: a page information segment and one immediate lossless generic region covering the
// page, arithmetically coded with template 0 and its usual adaptive pixels and with typical
// prediction. PDF leaves out the file header and the end-of-page segment (Poppler reports the
// latter as an unknown segment).
//
// Each pixel is coded in the context of its sixteen neighbours, which slide along three rows
// held as bytes rather than being gathered pixel by pixel; a row equal to the one above it (a
// white row under white, above all) costs a single decision, and a run of white pixels with only
// white neighbours, as between words and letters, costs about one.
//
// Rows hold one bit a pixel, most significant first, 1 for black. One object compresses one
// image on one thread.
class Jbig2GenericEncoder
{
public:
    Jbig2GenericEncoder(int width, int height);

    // The next count rows, rowBytes apart; false when there are more rows than the height.
    bool writeRows(char* rows, int count, int rowBytes);
    // The stream once every row has been written; empty before.
    QByteArray finish();

private:
    // The first byte of the row kept in slot 0, 1 or 2 of m_rows.
    unsigned char* row(int slot);
    void markBusyPixels(const unsigned char* twoAbove, const unsigned char* above,
                        const unsigned char* current);
    int nextMarked(int x, bool busy) const;
    void encodeRow();
    // Codes pixels x to end - 1 of the current row, all busy.
    void encodeBusy(const unsigned char* twoAbove, const unsigned char* above,
                    const unsigned char* current, int x, int end);

    const int m_width = 0;
    const int m_height = 0;
    const int m_bytes = 0;
    // Bytes of a row, with white bytes before the first and after the last, so that every
    // neighbour of a pixel can be read without a bounds check.
    const int m_stride = 0;
    int m_row = 0;
    // Three rows of m_stride bytes; which slot holds the row two above, the one above and the
    // current one turns with every row.
    std::vector<unsigned char> m_rows;
    int m_twoAbove = 0;
    int m_above = 1;
    int m_current = 2;
    // One bit a pixel of the current row, 0 where the pixel and all its neighbours are white;
    // padded as a row is.
    std::vector<unsigned char> m_busy;
    bool m_previousTypical = false;
    MqEncoder m_coder;
};
