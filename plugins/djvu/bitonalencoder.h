#pragma once

#include <memory>

#include <QByteArray>

struct tiff;
struct MemoryTiffFile;

// Compresses a bitonal image with CCITT Group 4, row by row, as a PDF CCITTFaxDecode filter
// reads it (K -1, BlackIs1 false): libtiff's coder writes a single-strip TIFF into memory and
// the strip is what is kept.
//
// Rows hold one bit a pixel, most significant first, 1 for black. One object compresses one
// image on one thread.
class BitonalEncoder
{
public:
    BitonalEncoder(int width, int height);
    ~BitonalEncoder();

    BitonalEncoder(const BitonalEncoder&) = delete;
    BitonalEncoder& operator=(const BitonalEncoder&) = delete;

    // The next count rows, rowBytes apart; false once compression has failed.
    bool writeRows(char* rows, int count, int rowBytes);
    // The compressed image once every row has been written; empty on failure.
    QByteArray finish();

private:
    tiff* open(const char* mode);

    std::unique_ptr<MemoryTiffFile> m_file;
    tiff* m_tiff = nullptr;
    int m_height = 0;
    int m_row = 0;
    bool m_ok = false;
};
