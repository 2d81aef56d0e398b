#pragma once

#include <vector>

#include <QByteArray>

// Compresses a bitonal image with CCITT Group 4 (T.6), row by row, as a PDF CCITTFaxDecode
// filter reads it (K -1, BlackIs1 false, ending with EOFB).
//
// Our own coder rather than libtiff's: on a book of text pages libtiff's coder took a third of
// the conversion's time, where this one finds each row's colour changes a machine word at a time
// and skips the white between them.
//
// Rows hold one bit a pixel, most significant first, 1 for black. One object compresses one
// image on one thread.
class BitonalEncoder
{
public:
    BitonalEncoder(int width, int height);

    // The next count rows, rowBytes apart; false when there are more rows than the height.
    bool writeRows(char* rows, int count, int rowBytes);
    // The compressed image once every row has been written; empty before.
    QByteArray finish();

private:
    void encodeRow(const unsigned char* row);
    void findChanges(const unsigned char* row, std::vector<int>& changes) const;
    void putRun(int run, bool black);
    void put(unsigned code, int length);

    const int m_width = 0;
    const int m_height = 0;
    int m_row = 0;
    // Where the colour changes along the previous row and the current one, from white at the
    // left edge; ended by the width, repeated.
    std::vector<int> m_reference;
    std::vector<int> m_current;
    QByteArray m_output;
    unsigned long long m_bits = 0;
    int m_bitCount = 0;
};
