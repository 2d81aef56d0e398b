/*
 * Runs the converter executable found beside this library's own file and turns each line of its
 * standard output into a handler call. readMessages() passes progress on and holds back a Finished
 * or Failed. onEnded() runs when the process ends or cannot start; it chooses the one final
 * message, and finish() lets that through only once. After cancel(), all further output is
 * dropped.
 */
#include "plugins/djvu/converterprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using ConverterProtocol::Kind;
using ConverterProtocol::Message;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ConverterProcess", text);
}

// The file of the library (or executable) this code was linked into.
QString ownFilePath()
{
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    // Looks up the module holding this function's own address without raising its reference count,
    // so nothing needs freeing.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                                | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ownFilePath), &module))
        return {};
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return QString::fromWCharArray(path, int(length));
#else
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&ownFilePath), &info) == 0 || !info.dli_fname)
        return {};
    return QFile::decodeName(info.dli_fname);
#endif
}

} // namespace

ConverterProcess::ConverterProcess(const QString& documentName, Handler handler)
    : m_documentName(documentName)
    , m_handler(std::move(handler))
    , m_process(std::make_unique<QProcess>())
{
    // The library's own complaints are of no use to the user; ours arrive as messages.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [this] { readMessages(); });
    QObject::connect(m_process.get(), &QProcess::finished, m_process.get(), [this] { onEnded(); });
    QObject::connect(m_process.get(), &QProcess::errorOccurred, m_process.get(),
                     [this](QProcess::ProcessError error) {
                         // A converter that never starts emits no finished signal, so this error
                         // alone ends the run.
                         if (error == QProcess::FailedToStart)
                             onEnded();
                     });
}

ConverterProcess::~ConverterProcess()
{
    // Disconnecting first keeps the kill below from reaching onEnded() and the handler during
    // destruction.
    m_process->disconnect();
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

QString ConverterProcess::converterPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("djvuconverter.exe");
#else
    const QString name = QStringLiteral("djvuconverter");
#endif
    return QFileInfo(ownFilePath()).dir().filePath(name);
}

void ConverterProcess::start(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ConverterProtocol::parentVariable),
                       QString::number(QCoreApplication::applicationPid()));
    m_process->setProcessEnvironment(environment);
    m_process->start(converterPath(), arguments, QIODevice::ReadOnly);
}

void ConverterProcess::cancel()
{
    if (m_finished)
        return;
    m_cancelled = true;
    // A process that never started will not call onEnded(), so the final message is given here,
    // inside cancel().
    if (m_process->state() == QProcess::NotRunning)
        finish({Kind::Failed, 0, 0, {}});
    else
        m_process->kill();
}

void ConverterProcess::readMessages()
{
    while (m_process->canReadLine()) {
        Message message;
        // A partial line stays buffered until its end arrives; undecodable lines, and all lines
        // after cancel(), are dropped.
        if (!ConverterProtocol::decode(m_process->readLine(), &message) || m_cancelled)
            continue;
        // The final message is only stored: it counts if the process then exits normally, and any
        // progress after it is ignored.
        if (message.kind == Kind::Finished || message.kind == Kind::Failed)
            m_finalMessage = std::make_unique<Message>(message);
        else if (!m_finalMessage)
            m_handler(message);
    }
}

void ConverterProcess::onEnded()
{
    // Lines still buffered at exit are read first, so a final message written just before exiting
    // is kept.
    readMessages();
    if (m_cancelled) {
        finish({Kind::Failed, 0, 0, {}});
    } else if (m_process->error() == QProcess::FailedToStart) {
        finish({Kind::Failed, 0, 0,
                tr("The DjVu converter \"%1\" cannot be started.")
                    .arg(QDir::toNativeSeparators(converterPath()))});
    } else if (m_finalMessage && m_process->exitStatus() == QProcess::NormalExit) {
        finish(*m_finalMessage);
    } else {
        // A crash, an abnormal exit after a final message, or an exit without one all end here.
        finish({Kind::Failed, 0, 0,
                tr("The DjVu document \"%1\" cannot be converted: the DjVu library stopped on "
                   "it. It may be damaged, or need more memory than a conversion may use.")
                    .arg(m_documentName)});
    }
}

void ConverterProcess::finish(const Message& message)
{
    // cancel() and onEnded() can both arrive here; only the first message counts.
    if (m_finished)
        return;
    m_finished = true;
    m_handler(message);
}
