#pragma once

#include <csignal>
#include <sys/resource.h>

namespace zelmora::Test {

// Limits the size of the files this process writes, so that a test can make a write fail part
// way, as on a full disk, even when it runs as root. While the object lives, writing past the
// limit fails with EFBIG instead of raising SIGXFSZ. The limit holds for the whole process: make
// one only while no other thread writes files.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
        : m_previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0) {
            return;
        }
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

    ~FileSizeLimit()
    {
        if (m_active) {
            setrlimit(RLIMIT_FSIZE, &m_previous);
        }
        std::signal(SIGXFSZ, m_previousHandler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    void (*m_previousHandler)(int) = nullptr;
    rlimit m_previous {};
    bool m_active = false;
};

} // namespace zelmora::Test
