/*
 * Runs plays in forked children, no more at once than the options allow, and collects each child's
 * result through a pipe of its own. The main loop fills free slots, waits for bytes or a hang-up,
 * reads what has arrived, then ends children that finished or ran past the time limit. Each result
 * is stored under the index of its request, so the finishing order does not show in the output.
 */
#include "Pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <type_traits>

namespace autoplay {

// A string or vector member would carry a pointer into the child's memory, which means nothing in
// the parent.
static_assert(std::is_trivially_copyable<PlayResult>::value, "a result goes through a pipe as bytes");

namespace {

// `got` counts the bytes of `result` read so far, so a result may arrive in pieces.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    size_t index = 0;
    size_t got = 0;
    PlayResult result;
    std::chrono::steady_clock::time_point started;
};

bool writeAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

PlayResult crashedResult(const PlayRequest& rq) {
    PlayResult r;
    r.level = rq.level;
    r.play = rq.play;
    r.crashed = true;
    return r;
}

}  // namespace

std::vector<PlayResult> runPlays(const std::vector<PlayRequest>& requests, const PoolOptions& options,
                                 const std::function<PlayResult(const PlayRequest&)>& play) {
    std::vector<PlayResult> results(requests.size());
    std::vector<Child> running;
    const size_t workers = static_cast<size_t>(options.workers < 1 ? 1 : options.workers);
    size_t next = 0, done = 0;

    auto finish = [&](Child& c) {
        ::close(c.fd);
        int status = 0;
        while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Exit status and byte count must both agree: a child that wrote everything and then died,
        // or exited well after a short write, counts as crashed.
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 && c.got == sizeof(PlayResult);
        results[c.index] = clean ? c.result : crashedResult(requests[c.index]);
        ++done;
        if (options.progress) options.progress(results[c.index], done, requests.size());
    };

    while (done < requests.size()) {
        while (running.size() < workers && next < requests.size()) {
            int fds[2];
            if (::pipe(fds) != 0) break;
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                break;
            }
            if (pid == 0) {
                ::close(fds[0]);
                const PlayResult r = play(requests[next]);
                _exit(writeAll(fds[1], &r, sizeof r) ? 0 : 3);  // no static destructors: the parent still owns them
            }
            ::close(fds[1]);
            // The parent's write end is closed before the next fork, so no later child inherits it
            // and end of file arrives as soon as this child is gone.
            Child c;
            c.pid = pid;
            c.fd = fds[0];
            c.index = next++;
            c.started = std::chrono::steady_clock::now();
            running.push_back(c);
        }
        if (running.empty()) {
            // Cannot start a child at all: the remaining plays fail rather than hang.
            for (; next < requests.size(); ++next, ++done) results[next] = crashedResult(requests[next]);
            break;
        }
        // Rebuilt each round so that `fds[k]` belongs to `running[k]`. The 200 ms limit lets the
        // deadlines be checked even when every child is silent.
        std::vector<pollfd> fds;
        for (const Child& c : running) fds.push_back({c.fd, POLLIN, 0});
        const int n = ::poll(fds.data(), fds.size(), 200);
        if (n < 0 && errno != EINTR) break;
        const auto now = std::chrono::steady_clock::now();
        // Backwards, because erasing entry k shifts only entries already visited and keeps the two
        // lists matched below k.
        for (size_t k = running.size(); k-- > 0;) {
            Child& c = running[k];
            bool over = false;
            if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::read(c.fd, reinterpret_cast<char*>(&c.result) + c.got, sizeof(PlayResult) - c.got);
                if (got > 0) c.got += static_cast<size_t>(got);
                over = got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
            }
            if (!over && std::chrono::duration<double>(now - c.started).count() > options.timeoutSeconds) {
                ::kill(c.pid, SIGKILL);
                // Without this, a child that delivered its result and exited just before the
                // signal would still count as finished.
                c.got = 0;
                over = true;
            }
            if (over) {
                finish(c);
                running.erase(running.begin() + static_cast<long>(k));
            }
        }
    }
    return results;
}

}  // namespace autoplay
