#pragma once

#include "plugins/djvu/protocol/converterprotocol.h"

#include <functional>
#include <memory>

#include <QObject>
#include <QStringList>

class QProcess;

// One run of the DjVu converter, the executable beside the plug-in's library that decodes
// documents in a process of its own (no shell; the arguments go as a list). Hands every message
// the converter sends to a handler, and exactly one final one: the converter's own Finished or
// Failed once the process has ended, Failed with an empty text after cancel(), or Failed with a
// message when the converter cannot start or ends without saying why (a crash, or its memory
// limit reached). The converter learns this process's id from its environment
// (ConverterProtocol::parentVariable), so that on Linux it dies with it.
//
// GUI thread only (the thread that made it); the handler runs there. Destroying it kills the
// converter without a final message.
class ConverterProcess
{
public:
    using Handler = std::function<void(const ConverterProtocol::Message& message)>;

    // documentName names the document in messages for the user.
    ConverterProcess(const QString& documentName, Handler handler);
    ~ConverterProcess();

    ConverterProcess(const ConverterProcess&) = delete;
    ConverterProcess& operator=(const ConverterProcess&) = delete;

    void start(const QStringList& arguments);
    // Kills the converter; the final message follows once it has ended.
    void cancel();

    // The converter's path: beside the library this code is in.
    static QString converterPath();

private:
    void readMessages();
    void onEnded();
    void finish(const ConverterProtocol::Message& message);

    const QString m_documentName;
    const Handler m_handler;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<ConverterProtocol::Message> m_finalMessage;
    bool m_cancelled = false;
    bool m_finished = false;
};
