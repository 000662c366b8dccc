#pragma once
// Disks that refuse writes, as a player's can: every write to a file fails
// while a FullDisk lives (the file size limit at 0, which holds for root too:
// what a full disk does to SQLite), and a child process that runs as a user
// who cannot write into a read-only directory.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test {

class FullDisk {
public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        rlimit none = m_old;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() { lift(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // There is room again.
    void lift() {
        if (m_lifted) return;
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldSignal);
        m_lifted = true;
    }

private:
    rlimit m_old{};
    sighandler_t m_oldSignal = SIG_DFL;
    bool m_lifted = false;
};

// Runs `work` in a child process, as the unprivileged user "nobody" when the
// tests run as root (whom a read-only directory does not stop), and hands back
// what it returned; "(child failed)" when it died.
inline std::string inChildWithoutPrivileges(const std::function<std::string()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid < 0) return "(no fork)";
    if (pid == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        const std::string out = work();
        ssize_t written = ::write(fds[1], out.data(), out.size());
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 4);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "(child failed)";
}

}  // namespace test
