#pragma once

#include <csignal>
#include <sys/resource.h>

namespace mirabel::test {

// Caps the size of any file this process writes, as a full disk would; root is not
// exempt. The signal the kernel sends on the cap is ignored so that the write just fails.
class FileSizeCap
{
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit capped = m_old;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

} // namespace mirabel::test
