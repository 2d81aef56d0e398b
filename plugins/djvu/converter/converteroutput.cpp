/*
 * Encodes each protocol message as one line on the standard output and flushes it at once; fail
 * sends a Failed message and returns false.
 */
#include "plugins/djvu/converter/converteroutput.h"

#include <cstdio>
#include <mutex>

namespace ConverterOutput {

void send(const ConverterProtocol::Message& message)
{
    static std::mutex lock;
    const QByteArray line = ConverterProtocol::encode(message);
    // The message is encoded before locking, and only the write and flush are serialized, so the
    // lines of two sends never interleave.
    const std::lock_guard<std::mutex> guard(lock);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

bool fail(const QString& message)
{
    send({ConverterProtocol::Kind::Failed, 0, 0, message});
    return false;
}

} // namespace ConverterOutput
