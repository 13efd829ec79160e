// One run of the end-to-end driver: a fresh copy of the sample world (with
// [ENV] `debugtime` set for a fixed frame step), the driver started in it
// headless (SDL's offscreen video on the software GL, dummy audio) with a
// scenario, its exit awaited within a wall-clock limit, and its logs read.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

// The fixed frame step of every run, in milliseconds.
constexpr int kRunFrameStepMs = 40;

class E2eRun {
public:
    // Copies the sample world into a fresh folder (removed with the run).
    E2eRun();
    ~E2eRun();
    E2eRun(const E2eRun&) = delete;
    E2eRun& operator=(const E2eRun&) = delete;

    // Sets a key of the run's settings file ("truck.ini") before the start.
    void setSetting(const std::string& section, const std::string& key, const std::string& value);
    // Replaces the folder by a fresh copy of the sample world with the
    // settings set so far, for a run that starts again from the beginning
    // (the old folder and what the run before left in it are removed).
    void renew();

    // Starts "rovan_e2e <scenario> <args...> pictures=<folder>
    // limit=<wallSeconds>" in the folder (the pictures' folder is the
    // test's, picturesFolder()); false when it cannot be started.
    bool start(const std::string& scenario, const std::vector<std::string>& args = {}, int wallSeconds = 90);
    // Waits for the end (killing the process a little after its own limit);
    // the exit code, or -1 when it was ended by a signal or killed.
    int wait();
    // Ends the driver at once, without a word to anyone (SIGKILL), as a
    // station that is lost; waits for its end.
    void kill();
    // start + wait.
    int run(const std::string& scenario, const std::vector<std::string>& args = {}, int wallSeconds = 90);

    const std::string& folder() const { return folder_; }
    // A file of the folder; empty when missing.
    std::string read(const std::string& name) const;
    // What the driver wrote to its standard error.
    std::string errors() const { return read(kErrorsFile); }

private:
    static constexpr const char* kErrorsFile = "e2e-stderr.txt";
    std::string folder_;
    struct Setting {
        std::string section, key, value;
    };
    std::vector<Setting> settings_;
    pid_t pid_ = -1;
    int wallSeconds_ = 0;
    int signal_ = 0;
};

// Whether a driver's failure is the leak checker's own crash at its exit
// ("Tracer caught signal" and "LeakSanitizer has encountered a fatal
// error"): in some memory layouts the checker's helper thread crashes while
// it scans, after the scenario has run to its end, a fault of the checker
// and not a result of the game.
bool leakCheckerCrashedAtExit(int exitCode, const std::string& errors);

// A station of a run of several drivers that play together, as it ended.
struct StationEnd {
    const E2eRun* run;
    int exitCode;
};
// True when at least one station failed only by the leak checker's crash
// at its exit and none failed otherwise: the stations, which play together,
// then all play once more from the start, and that run stands.
bool onlyTheLeakCheckerFailed(const std::vector<StationEnd>& stations);

// Runs a picture scenario in a 400 x 300 window: its checks judge shares of
// the world's part of the picture, which the game draws at its display
// size, so the smallest window serves.
int runInSmallWindow(E2eRun& run, const std::string& scenario, int wallSeconds);

// Lets a program about to be started (called in its child process before
// the exec) keep the software GL's compiled shaders in the build folder's
// shader cache and take them from there: every run draws with the same few
// dozen shaders, and compiling them anew (under the address checker, which
// then checks the compiler's every allocation) was a third of a short run's
// processor time. Mesa names each entry by the shader and the driver's own
// build, so a copy is never taken for another; its writer threads end with
// the program's GL display, before the leak check at its exit.
void shareShaderCache();

// Where the current test's run keeps the pictures it saves, with their
// gallery: "<build>/e2e/pictures/<suite>.<test>", kept after the run;
// "<build>/e2e/pictures/index.html" shows every run's.
std::string picturesFolder();

// The warnings every run writes on its way to the main menu: the clock's
// calibration figure.
inline const std::vector<std::string> kStartupWarnings = {
    "MHZ=",
};

// The warnings of a session on the sample world: the start-up's (the
// sample world's identities leave the driver's own free, so no "Identity
// is occupied"), and the object budget's line for each object loaded or
// unloaded that counts against it (a roadside object's model cluster).
inline const std::vector<std::string> kSessionWarnings = {
    "MHZ=",
    "MEM=",
};

// The entries of "warn.log" (a "warning :" line with the lines that continue
// it) that contain no text of `allowed`.
std::vector<std::string> unexpectedWarnings(const std::string& warnLog,
                                            const std::vector<std::string>& allowed);
// The reports of "aimsg.log" that ended the simulation (severity below 200).
std::vector<std::string> simulationErrors(const std::string& aimsgLog);

// The checks every run ends with: exit code 0, no sanitizer report, no
// "FATAL" and no warning outside `allowedWarnings` in "warn.log", no
// simulation error in "aimsg.log". Adds the failures to the current test.
void expectCleanRun(E2eRun& run, int exitCode, const std::vector<std::string>& allowedWarnings);

// The "name=value" words of the first report line "e2e: <topic>: …" in a
// run's errors; empty when the run wrote none.
std::map<std::string, double> reportValues(const std::string& errors, const std::string& topic);

}  // namespace e2e
