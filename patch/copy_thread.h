// The installer's worker: creates the folders and copies the files of the
// copy list into the game folder, then records the patch.
//
// The dialog's thread reads the progress and the finished flag while the
// worker runs; both are atomics. Cancel asks the worker to stop: it stops
// between lines, or inside a copy, whose target then stays the old file
// (copies are written beside their target and renamed over it whole).
// Files already copied stay copied; the patch is recorded only when every
// line was done.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "patch/patch_folders.h"
#include "patch/patch_record.h"

// The diagnostic file a failed copy leaves in the patch folder.
constexpr const char* kCopyErrorFile = "upgrade.err";

enum class FolderResult { Created, Existed, Failed };

// Creates a folder with all its missing parents. A name that exists already
// (whatever it is) is left alone. On failure errno tells why.
FolderResult createDirectoryTree(const std::string& path);

enum class CopyOutcome {
    Running,
    Installed,     // every line done and the patch recorded
    RecordFailed,  // every line done, the record not written
    Cancelled,     // stopped on request before the end
};

class CopyThread {
public:
    // `progressPosted` is called on the worker after every line (the
    // dialog's cue to show the fraction).
    CopyThread(PatchFolders folders, double copyMB, std::function<void()> progressPosted = {});
    // Asks the worker to stop and waits for it.
    ~CopyThread();
    CopyThread(const CopyThread&) = delete;
    CopyThread& operator=(const CopyThread&) = delete;

    void start();
    void requestStop() { stop_.store(true); }
    void wait();

    // The copied share of what is to be copied; it may pass 1, as created
    // folders count in the copied amount but not in the whole.
    double fraction() const { return fraction_.load(std::memory_order_relaxed); }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // Valid once finished.
    CopyOutcome outcome() const { return outcome_; }
    const PatchRecord& record() const { return record_; }

    // The work itself, on the calling thread. Failures of the list, a folder
    // or a copy end the installer (installerFatalError).
    CopyOutcome run();

private:
    void copyFile(const std::string& name);
    [[noreturn]] void failCopy(const std::string& line, const std::string& source, const std::string& target);

    PatchFolders folders_;
    double copyMB_;
    double copiedMB_ = 0;
    std::function<void()> progressPosted_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<double> fraction_{0};
    CopyOutcome outcome_ = CopyOutcome::Running;
    PatchRecord record_;
    std::thread thread_;
};
