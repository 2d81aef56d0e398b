#include "platform/ikqlogconfig.h"

#include <memory>
#include <mutex>
#include <spdlog/logger.h>
#include <spdlog/sinks/daily_file_sink.h>

#include <QtGlobal>
#ifdef Q_OS_WIN
#include <QString>
#endif

namespace Tolvenar {

namespace {

struct LogState
{
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<const IKQLogConfig::Observer> observer;
};

// Never destroyed: Qt may still route diagnostics here from static destructors at exit.
LogState& state()
{
    static LogState* const instance = new LogState;
    return *instance;
}

struct Snapshot
{
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<const IKQLogConfig::Observer> observer;
};

// Copies under the lock and writes outside it, so an observer that logs from another thread
// while this one waits for it cannot deadlock, and writers only contend in the sink.
Snapshot snapshot()
{
    LogState& shared = state();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    return {shared.logger, shared.observer};
}

int write(IKQLogConfig::Call call, spdlog::level::level_enum level, const std::string& line)
{
    const Snapshot current = snapshot();
    if (current.observer) {
        (*current.observer)(call, line);
    }
    if (!current.logger) {
        return -1;
    }
    current.logger->log(level, spdlog::string_view_t(line));
    return 0;
}

spdlog::filename_t logFilePath(const std::string& folder)
{
    const std::string path = folder + "/diagnostics.log";
#ifdef Q_OS_WIN
    // A narrow name is read in the ANSI code page there, which cannot spell every home folder
    // (a user name with other characters): the file would not open and every line would be lost.
    return QString::fromStdString(path).toStdWString();
#else
    return path;
#endif
}

} // namespace

bool IKQLogConfig::InitializeLogConfig(const std::string& folder)
{
    std::shared_ptr<spdlog::logger> logger;
    // spdlog reports a file it cannot open by throwing; callers of this layer only see the
    // result.
    try {
        auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(logFilePath(folder), 0, 0);
        logger = std::make_shared<spdlog::logger>("diagnostics", std::move(sink));
    } catch (const spdlog::spdlog_ex&) { }
    if (logger) {
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e\t%t\t%l\t%v");
    }

    LogState& shared = state();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.logger = std::move(logger);
    return shared.logger != nullptr;
}

int IKQLogConfig::Info(const std::string& line)
{
    return write(Call::Info, spdlog::level::info, line);
}

int IKQLogConfig::Warning(const std::string& line)
{
    return write(Call::Warning, spdlog::level::warn, line);
}

int IKQLogConfig::Fatal(const std::string& line)
{
    return write(Call::Fatal, spdlog::level::critical, line);
}

void IKQLogConfig::FlushBuffer()
{
    const Snapshot current = snapshot();
    if (current.observer) {
        (*current.observer)(Call::FlushBuffer, std::string());
    }
    if (current.logger) {
        current.logger->flush();
    }
}

void IKQLogConfig::SetObserver(Observer observer)
{
    std::shared_ptr<const Observer> shared;
    if (observer) {
        shared = std::make_shared<const Observer>(std::move(observer));
    }
    LogState& current = state();
    const std::lock_guard<std::mutex> lock(current.mutex);
    current.observer = std::move(shared);
}

} // namespace Tolvenar
