// A guest station in a process of its own, for the programs and tests that
// show two stations at work: the simulation, the world and the moving
// bodies are one per process. The two processes talk through a pipe each
// way beside the game's own exchange; the ends are read without blocking.
#pragma once

#include <sys/types.h>

#include <functional>

namespace testkit {

// One process's ends of the two pipes.
struct PipeEnds {
    int in = -1;
    int out = -1;
};

class GuestProcess {
public:
    // Forks: the child runs `guest` with its ends and leaves with its
    // result as the exit code, running no destructors.
    explicit GuestProcess(const std::function<int(PipeEnds)>& guest);
    // A guest still running is killed.
    ~GuestProcess();
    GuestProcess(const GuestProcess&) = delete;
    GuestProcess& operator=(const GuestProcess&) = delete;

    bool started() const { return child_ > 0; }
    // This process's ends.
    PipeEnds ends() const { return ends_; }
    // Whether the guest has ended (without waiting).
    bool ended();
    // Waits up to `seconds` for the guest to end, then kills it: its exit
    // code, or -1 when it was killed, crashed or never started.
    int finish(double seconds);

private:
    pid_t child_ = -1;
    PipeEnds ends_;
    int status_ = -1;
    bool ended_ = false;
};

}  // namespace testkit
