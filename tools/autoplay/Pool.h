#pragma once
// Many plays side by side. The game keeps its state in globals and singletons,
// so plays cannot share a process; instead every play runs in a child process
// forked from this one. All children start from the same state (whatever this
// process had loaded when it forked), so a play's result depends only on its
// request: the same requests give the same results whatever the number of
// workers and whatever order they finish in. A child that crashes or hangs
// costs only its own play.
#include <functional>
#include <vector>

#include "Play.h"

namespace autoplay {

struct PoolOptions {
    int workers = 1;            // plays running at once
    double timeoutSeconds = 120;  // wall-clock limit of one play; a play past it is killed and counts as crashed
    // Called in this process after each finished play, in the order they finish.
    std::function<void(const PlayResult&, size_t done, size_t total)> progress;
};

// Results in the order of `requests`. `play` runs in the children; this process
// must not hold other threads when it is called.
std::vector<PlayResult> runPlays(const std::vector<PlayRequest>& requests, const PoolOptions& options,
                                 const std::function<PlayResult(const PlayRequest&)>& play = playOnce);

}  // namespace autoplay
