#pragma once

#include "plugins/djvu/protocol/converterprotocol.h"

// The converter process's end of its channel to the plug-in: each message is written to the
// standard output as one line and flushed at once, so that the plug-in sees pages end as they
// do. Thread-safe: the converting threads send their own messages.
namespace ConverterOutput {

void send(const ConverterProtocol::Message& message);
// Sends Failed with message; false, for the caller to return.
bool fail(const QString& message);

} // namespace ConverterOutput
