// E2eRun; see e2e_run.h.
#include "e2e/tests/e2e_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/fs.h"
#include "platform/profile.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"
#include "testkit/world_cache.h"

namespace e2e {

namespace {

// How long past its own limit a driver may take to end before it is killed.
constexpr int kKillGraceSeconds = 15;
// The severity from which a simulation report is a warning.
constexpr int kSimulationWarningSeverity = 200;

// The sample world with the runs' settings and its tech cache, ready to
// enter: made once per test run (testkit/world_cache.h), else once per test
// program, and copied for each run.
bool writeRunWorld(const std::string& folder) {
    if (!testkit::writeSampleWorld(folder, testkit::kSamplePlayerLorry)) return false;
    const std::string settings = folder + "/truck.ini";
    platform::profileWriteString(settings, "ENV", "debugtime", std::to_string(kRunFrameStepMs));
    platform::profileFlushCache();
    // The tech cache a first start writes, so that a run enters the world.
    std::error_code ec;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder, ec);
    platform::noteFileSystemChange();
    const bool ok = !ec && testkit::writeSampleTechCache();
    std::filesystem::current_path(previous, ec);
    platform::noteFileSystemChange();
    return ok;
}

const std::string& sampleWorldTemplate() {
    static std::unique_ptr<testkit::TempDir> folder;
    if (!folder) {
        folder = std::make_unique<testkit::TempDir>();
        const std::string key = "e2e-run-world-step" + std::to_string(kRunFrameStepMs);
        if (!testkit::writeCachedFolder(key, folder->path(), writeRunWorld))
            ADD_FAILURE() << "the sample world or its tech cache could not be written";
    }
    return folder->path();
}

// The leak checker's options for the driver: the program tests' own, with
// the quick unwinder for the stacks of allocations (see start()).
std::string driverLeakOptions() {
    const char* inherited = std::getenv("LSAN_OPTIONS");
    std::string options = inherited ? inherited : "";
    if (!options.empty()) options += ':';
    return options + "fast_unwind_on_malloc=1";
}

std::string freshFolder() {
    char pattern[] = "/tmp/rovan-e2e-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

}  // namespace

E2eRun::E2eRun() {
    folder_ = freshFolder();
    std::error_code ec;
    if (!testkit::copyFolderWithTimes(sampleWorldTemplate(), folder_, ec))
        ADD_FAILURE() << "copying the sample world: " << ec.message();
}

E2eRun::~E2eRun() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // A failed run keeps its folder for a look at its logs.
    if (folder_.empty() || ::testing::Test::HasFailure()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

void E2eRun::setSetting(const std::string& section, const std::string& key, const std::string& value) {
    platform::profileWriteString(folder_ + "/truck.ini", section, key, value);
    platform::profileFlushCache();
    settings_.push_back({section, key, value});
}

void E2eRun::renew() {
    if (pid_ > 0) kill();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    folder_ = freshFolder();
    signal_ = 0;
    if (!testkit::copyFolderWithTimes(sampleWorldTemplate(), folder_, ec))
        ADD_FAILURE() << "copying the sample world: " << ec.message();
    for (const Setting& s : settings_) platform::profileWriteString(folder_ + "/truck.ini", s.section, s.key, s.value);
    platform::profileFlushCache();
}

bool E2eRun::start(const std::string& scenario, const std::vector<std::string>& args, int wallSeconds) {
    wallSeconds_ = wallSeconds;
    std::vector<std::string> words = {"rovan_e2e", scenario};
    words.insert(words.end(), args.begin(), args.end());
    words.push_back("pictures=" + picturesFolder());
    words.push_back("limit=" + std::to_string(wallSeconds));
    const std::string errors = folder_ + "/" + kErrorsFile;
    const std::string leakOptions = driverLeakOptions();
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        if (chdir(folder_.c_str()) != 0) _exit(126);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ROVAN_HEADLESS", "1", 1);
        unsetenv("DISPLAY");
        // llvmpipe on the calling thread: it compiles its shaders, where
        // softpipe interprets them per pixel at several times the cost of a
        // frame. The compiled code registers its unwind tables, and libgcc
        // allocates while it holds the lock of its table lookup: the full
        // unwinder, run by the allocation, waits for that same lock for
        // ever. The quick unwinder takes no lock.
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        shareShaderCache();
        setenv("LSAN_OPTIONS", leakOptions.c_str(), 1);
        if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(ROVAN_E2E_DRIVER, argv.data());
        _exit(127);
    }
    return true;
}

int E2eRun::wait() {
    if (pid_ <= 0) return -1;
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds_ + kKillGraceSeconds);
    int status = 0;
    bool ended = false;
    while (!(ended = waitpid(pid_, &status, WNOHANG) == pid_) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    if (!ended || !WIFEXITED(status)) {
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
        return -1;
    }
    return WEXITSTATUS(status);
}

void E2eRun::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    signal_ = SIGKILL;
}

int E2eRun::run(const std::string& scenario, const std::vector<std::string>& args, int wallSeconds) {
    if (!start(scenario, args, wallSeconds)) return -1;
    const int exitCode = wait();
    // The leak checker stops every thread at the driver's exit with a helper
    // thread of its own, which in some memory layouts crashes while it
    // scans, after the scenario has run to its end: a fault of the checker,
    // not a result of the game. As the test programs' launcher does
    // (tools/run-test-program.sh), the scenario then runs once more and its
    // second run stands; any other failure stands as it is.
    if (leakCheckerCrashedAtExit(exitCode, errors())) {
        std::fprintf(stderr, "e2e: the leak checker crashed at the driver's exit; running the scenario again\n");
        if (!start(scenario, args, wallSeconds)) return -1;
        return wait();
    }
    return exitCode;
}

bool leakCheckerCrashedAtExit(int exitCode, const std::string& errors) {
    return exitCode != 0 && errors.find("Tracer caught signal") != std::string::npos &&
           errors.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

bool onlyTheLeakCheckerFailed(const std::vector<StationEnd>& stations) {
    bool crashed = false;
    for (const StationEnd& station : stations) {
        if (station.exitCode == 0) continue;
        if (!leakCheckerCrashedAtExit(station.exitCode, station.run->errors())) return false;
        crashed = true;
    }
    return crashed;
}

void shareShaderCache() {
    setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
    setenv("MESA_SHADER_CACHE_DIR", ROVAN_E2E_SHADER_CACHE, 1);
}

std::string picturesFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
    return std::string(ROVAN_E2E_PICTURES) + "/" + name;
}

std::string E2eRun::read(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> unexpectedWarnings(const std::string& warnLog,
                                            const std::vector<std::string>& allowed) {
    // An entry opens with "warning :"; the lines after it that do not are
    // its continuation (the simulation's reports give their place and text
    // on lines of their own), so an entry is judged whole.
    std::vector<std::string> entries;
    std::istringstream lines(warnLog);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (entries.empty() || line.rfind("warning :", 0) == 0)
            entries.push_back(line);
        else
            entries.back() += " / " + line;
    }
    std::vector<std::string> found;
    for (const std::string& entry : entries) {
        bool known = false;
        for (const std::string& text : allowed) known = known || entry.find(text) != std::string::npos;
        if (!known) found.push_back(entry);
    }
    return found;
}

std::vector<std::string> simulationErrors(const std::string& aimsgLog) {
    // Each report opens with "[severity code]".
    std::vector<std::string> found;
    std::istringstream lines(aimsgLog);
    std::string line;
    while (std::getline(lines, line)) {
        int severity = 0, code = 0;
        if (std::sscanf(line.c_str(), "[%d %d]", &severity, &code) == 2 &&
            severity < kSimulationWarningSeverity)
            found.push_back(line);
    }
    return found;
}

int runInSmallWindow(E2eRun& run, const std::string& scenario, int wallSeconds) {
    run.setSetting("ENV", "xres", "400");
    run.setSetting("ENV", "yres", "300");
    return run.run(scenario, {}, wallSeconds);
}

void expectCleanRun(E2eRun& run, int exitCode, const std::vector<std::string>& allowedWarnings) {
    const std::string errors = run.errors();
    const std::string warnings = run.read("warn.log");
    EXPECT_EQ(exitCode, 0) << errors << "\nwarn.log:\n" << warnings << "\n(folder " << run.folder() << ")";
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    EXPECT_EQ(warnings.find("FATAL"), std::string::npos) << warnings;
    for (const std::string& line : unexpectedWarnings(warnings, allowedWarnings))
        ADD_FAILURE() << "unexpected warning: " << line;
    for (const std::string& line : simulationErrors(run.read("aimsg.log")))
        ADD_FAILURE() << "simulation error: " << line;
}

std::map<std::string, double> reportValues(const std::string& errors, const std::string& topic) {
    std::map<std::string, double> values;
    const std::string mark = "e2e: " + topic + ": ";
    const size_t at = errors.find(mark);
    if (at == std::string::npos) return values;
    std::istringstream words(errors.substr(at + mark.size(), errors.find('\n', at) - at - mark.size()));
    std::string word;
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos) values[word.substr(0, eq)] = std::stod(word.substr(eq + 1));
    }
    return values;
}

}  // namespace e2e
