#pragma once

#include <csignal>
#include <sys/resource.h>

namespace k4::test {

// While it lives, this process cannot write a file beyond a few bytes: a write
// fails as on a full or refusing disk, whoever runs the tests (the owner's
// permission bits do not stop root). The database server is another process
// and goes on writing.
class FileWriteLimit {
public:
    FileWriteLimit() {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileWriteLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileWriteLimit(const FileWriteLimit&) = delete;
    FileWriteLimit& operator=(const FileWriteLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace k4::test
