/*
 * Writes each encoded protocol message to standard output under one lock and flushes it, so lines
 * from several threads never interleave and reach the reader without waiting for a full buffer.
 */
#include "plugins/djvu/converteroutput.h"

#include <cstdio>
#include <mutex>

namespace ConverterOutput {

void send(const ConverterProtocol::Message& message)
{
    static std::mutex lock;
    const QByteArray line = ConverterProtocol::encode(message);
    const std::lock_guard<std::mutex> guard(lock);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace ConverterOutput
