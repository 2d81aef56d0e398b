#pragma once

#include <functional>
#include <string>

namespace Tolvenar {

// The process-wide diagnostic log: lines go into daily files named "diagnostics_YYYY-MM-DD.log"
// in the folder given to InitializeLogConfig, appended to what an earlier run of the same day
// wrote. Each line holds the local time, the thread id, the level (info, warning, critical) and
// the text, separated by tabs. Until a folder has been set up, writes are dropped.
//
// Only static operations; the state they share lives until the process ends, so diagnostics
// raised while the process shuts down still find it. Every operation may be called from any
// thread at the same time. Nothing here calls Qt's logging, so a Qt message handler can write
// through it without coming back into itself.
class IKQLogConfig
{
public:
    IKQLogConfig() = delete;

    enum class Call { Info, Warning, Fatal, FlushBuffer };
    using Observer = std::function<void(Call call, const std::string& line)>;

    // Sets up the files in folder (UTF-8), creating missing folders. Returns false when no file
    // can be opened there; writes are then dropped until a later call succeeds.
    static bool InitializeLogConfig(const std::string& folder);

    // Each writes one line and returns 0, or -1 when the line was dropped. Lines may stay
    // buffered until FlushBuffer.
    static int Info(const std::string& line);
    static int Warning(const std::string& line);
    static int Fatal(const std::string& line);

    // Returns once every line written before the call, from any thread, is in its file.
    static void FlushBuffer();

    // Called on the calling thread at the start of every operation above except
    // InitializeLogConfig, before the line is written. Lets tests see the calls and raise
    // diagnostics from inside a write, as a logging back end of this kind may. An empty
    // observer removes it.
    static void SetObserver(Observer observer);
};

} // namespace Tolvenar
