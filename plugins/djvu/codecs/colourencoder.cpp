/*
 * Wraps libjpeg compression into a memory buffer. The constructor installs an error handler that
 * longjmps back to the setjmp made at the start of whichever step failed. After a failure m_ok
 * stays false, so writeRows returns false and finish returns empty. finish also requires that
 * writeRows has been given exactly the height's rows first.
 */
#include "plugins/djvu/codecs/colourencoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the call
// that began the failing step. No object with a destructor lives between the jump's two ends.
struct JpegState
{
    jpeg_compress_struct compress {};
    jpeg_error_mgr errors {};
    std::jmp_buf failure {};
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    bool started = false;

    ~JpegState()
    {
        // This releases the compressor and the malloc'd buffer that jpeg_mem_dest grew.
        jpeg_destroy_compress(&compress);
        std::free(output);
    }
};

namespace {

[[noreturn]] void failCompression(j_common_ptr info)
{
    // client_data was pointed at the JpegState in the constructor, so the handler finds the jump
    // buffer of the current step.
    std::longjmp(static_cast<JpegState*>(info->client_data)->failure, 1);
}

// Warnings and messages are dropped instead of being printed.
void ignoreMessage(j_common_ptr) { }

} // namespace

ColourEncoder::ColourEncoder(int width, int height, int quality)
    : m_state(std::make_unique<JpegState>())
    , m_height(height)
{
    JpegState& state = *m_state;
    state.compress.err = jpeg_std_error(&state.errors);
    state.errors.error_exit = failCompression;
    state.errors.output_message = ignoreMessage;
    state.compress.client_data = &state;
    // A nonzero return means a libjpeg call below failed; m_ok stays false.
    if (setjmp(state.failure))
        return;
    jpeg_create_compress(&state.compress);
    jpeg_mem_dest(&state.compress, &state.output, &state.outputSize);
    state.compress.image_width = JDIMENSION(width);
    state.compress.image_height = JDIMENSION(height);
    state.compress.input_components = 3;
    state.compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state.compress);
    jpeg_set_quality(&state.compress, quality, TRUE);
    jpeg_start_compress(&state.compress, TRUE);
    state.started = true;
    m_ok = true;
}

ColourEncoder::~ColourEncoder() = default;

bool ColourEncoder::writeRows(char* rows, int count, int rowBytes)
{
    if (!m_ok)
        return false;
    JpegState& state = *m_state;
    // Each step sets its own jump point, because the constructor's frame has already returned.
    if (setjmp(state.failure)) {
        m_ok = false;
        return false;
    }
    for (int i = 0; i < count; ++i, ++m_row) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(rows + std::ptrdiff_t(i) * rowBytes);
        jpeg_write_scanlines(&state.compress, &row, 1);
    }
    return true;
}

QByteArray ColourEncoder::finish()
{
    // Too few rows would make jpeg_finish_compress fail, so the JPEG is refused here first.
    if (!m_ok || m_row != m_height)
        return {};
    JpegState& state = *m_state;
    if (setjmp(state.failure)) {
        m_ok = false;
        return {};
    }
    jpeg_finish_compress(&state.compress);
    // The bytes are copied; the buffer stays with the state until it is destroyed.
    return QByteArray(reinterpret_cast<const char*>(state.output), qsizetype(state.outputSize));
}
