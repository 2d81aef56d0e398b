/*
 * Compresses a bitonal image with libtiff's Group 4 coder into a TIFF held in memory, through
 * callbacks that read, write and seek a string. The constructor opens the file for writing and
 * sets its tags, writeRows adds scanlines top to bottom, and finish closes the file, reopens it
 * for reading and returns its one raw strip.
 */
#include "bitonalencoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tiffio.h>

// The TIFF file that libtiff writes and reads back, in memory.
struct MemoryTiffFile
{
    std::string bytes;
    std::size_t position = 0;
};

namespace {

MemoryTiffFile& fileOf(thandle_t handle)
{
    return *static_cast<MemoryTiffFile*>(handle);
}

tmsize_t readFile(thandle_t handle, void* data, tmsize_t size)
{
    MemoryTiffFile& file = fileOf(handle);
    // A position left past the end by a seek reads nothing instead of underflowing.
    const std::size_t available
        = file.position < file.bytes.size() ? file.bytes.size() - file.position : 0;
    const std::size_t count = std::min(available, std::size_t(size));
    std::memcpy(data, file.bytes.data() + file.position, count);
    file.position += count;
    return tmsize_t(count);
}

tmsize_t writeFile(thandle_t handle, void* data, tmsize_t size)
{
    MemoryTiffFile& file = fileOf(handle);
    const std::size_t end = file.position + std::size_t(size);
    // Writing past the end grows the string, and a gap left by a seek is filled with zero bytes.
    if (end > file.bytes.size())
        file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.position, data, std::size_t(size));
    file.position = end;
    return size;
}

toff_t seekFile(thandle_t handle, toff_t offset, int whence)
{
    MemoryTiffFile& file = fileOf(handle);
    const std::size_t base = whence == SEEK_CUR ? file.position
        : whence == SEEK_END                    ? file.bytes.size()
                                                : 0;
    // For example, SEEK_END with offset -8 on 100 bytes gives position 92.
    file.position = std::size_t(std::int64_t(base) + std::int64_t(offset));
    return toff_t(file.position);
}

int closeFile(thandle_t)
{
    return 0;
}

toff_t fileSize(thandle_t handle)
{
    return toff_t(fileOf(handle).bytes.size());
}

int mapFile(thandle_t, void**, toff_t*)
{
    // Returning 0 tells libtiff the file cannot be mapped, so it reads through readFile.
    return 0;
}

void unmapFile(thandle_t, void*, toff_t) { }

// libtiff would print its complaints on standard error; a failure shows in the results instead.
int ignoreMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

} // namespace

BitonalEncoder::BitonalEncoder(int width, int height)
    : m_file(std::make_unique<MemoryTiffFile>())
    , m_height(height)
{
    // On failure m_ok stays false, so writeRows writes nothing and finish returns empty.
    m_tiff = open("w");
    if (!m_tiff)
        return;
    TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(height));
    TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(m_tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    m_ok = TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1;
}

BitonalEncoder::~BitonalEncoder()
{
    if (m_tiff)
        TIFFClose(m_tiff);
}

bool BitonalEncoder::writeRows(char* rows, int count, int rowBytes)
{
    // m_row advances with each row given, so rows across calls must come in order.
    for (int i = 0; m_ok && i < count; ++i, ++m_row)
        m_ok = TIFFWriteScanline(m_tiff, rows + std::ptrdiff_t(i) * rowBytes, std::uint32_t(m_row),
                                 0)
            == 1;
    return m_ok;
}

QByteArray BitonalEncoder::finish()
{
    // For example, with height 100 and 99 rows written, nothing is returned and the destructor
    // closes the file.
    if (!m_ok || m_row != m_height)
        return {};
    // A strip's place is only known once the file is complete, so the file is closed and read
    // back for its one strip.
    TIFFClose(m_tiff);
    // Cleared so the destructor does not close it a second time.
    m_tiff = nullptr;
    // The reader must start at the head of the file, where the header is.
    m_file->position = 0;
    TIFF* reader = open("r");
    if (!reader)
        return {};
    const tmsize_t size = TIFFRawStripSize(reader, 0);
    QByteArray strip;
    if (size > 0) {
        strip.resize(qsizetype(size));
        // A short read gives an empty result, like any other failure.
        if (TIFFReadRawStrip(reader, 0, strip.data(), size) != size)
            strip.clear();
    }
    TIFFClose(reader);
    return strip;
}

tiff* BitonalEncoder::open(const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreMessage, nullptr);
    // The same memory file serves the writer and the later reader; each callback gets it back
    // through fileOf.
    TIFF* file = TIFFClientOpenExt("page", mode, m_file.get(), readFile, writeFile, seekFile,
                                   closeFile, fileSize, mapFile, unmapFile, options);
    TIFFOpenOptionsFree(options);
    return file;
}
