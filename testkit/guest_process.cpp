// Forking a guest station.
#include "testkit/guest_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testkit {

// Creates both pipes before forking so that the two processes inherit them, then hands each side
// the read end of one and the write end of the other. Output is flushed before the fork, or text
// still buffered would be printed by both. If a pipe or the fork fails, the object stays unstarted
// and the other methods return at once.
GuestProcess::GuestProcess(const std::function<int(PipeEnds)>& guest) {
    int toGuest[2], toHost[2];
    if (pipe(toGuest) != 0) return;
    if (pipe(toHost) != 0) {
        close(toGuest[0]);
        close(toGuest[1]);
        return;
    }
    fcntl(toGuest[0], F_SETFL, O_NONBLOCK);
    fcntl(toHost[0], F_SETFL, O_NONBLOCK);
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
        const int result = guest(PipeEnds{toGuest[0], toHost[1]});
        std::fflush(nullptr);
        _exit(result);
    }
    ends_ = PipeEnds{toHost[0], toGuest[1]};
}

GuestProcess::~GuestProcess() {
    if (started() && !ended()) {
        kill(child_, SIGKILL);
        waitpid(child_, &status_, 0);
    }
}

bool GuestProcess::ended() {
    if (!started()) return true;
    // A child can be reaped only once, so the result is remembered and later calls do not wait
    // again.
    if (!ended_) ended_ = waitpid(child_, &status_, WNOHANG) == child_;
    return ended_;
}

int GuestProcess::finish(double seconds) {
    if (!started()) return -1;
    for (double waited = 0.0; !ended() && waited < seconds; waited += 0.01) usleep(10000);
    if (!ended()) {
        kill(child_, SIGKILL);
        waitpid(child_, &status_, 0);
        ended_ = true;
        return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

}  // namespace testkit
