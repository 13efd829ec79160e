// The installer's worker: creates the folders and copies the files of the
// copy list into the game folder, then records the patch. The whole patch
// or none of it:
// - before anything is copied, every line is checked (a name outside the
//   game folder, or one leading out of it through a linked folder, is
//   refused) and the patch description is read whole;
// - every change goes through the installation journal (install_journal.h):
//   when a copy fails or Cancel stops the worker, it puts the game folder
//   back as it was before it ends, and the next start does so after a kill;
// - the record in "warn.log" and "ksdnfo.scq" is written after the last
//   file is in place, and only then is the journal let go.
//
// The dialog's thread reads the progress and the finished flag while the
// worker runs; both are atomics. Cancel asks the worker to stop: it stops
// between lines or between blocks of a copy.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "patch/copy_list.h"
#include "patch/install_journal.h"
#include "patch/patch_folders.h"
#include "patch/patch_record.h"

// The diagnostic file a failed copy leaves in the patch folder.
constexpr const char* kCopyErrorFile = "upgrade.err";

// For the end-to-end tests only: a pause after every block of a copy, in
// milliseconds (at most kMaxCopyPauseMs), so a test can cancel or kill the
// installer half-way through a small patch. Read once; unset, it is 0.
constexpr const char* kCopyPauseVariable = "ROVANFIX_TEST_PAUSE_PER_BLOCK_MS";
constexpr unsigned kMaxCopyPauseMs = 1000;

enum class FolderResult { Created, Existed, Failed };

// Creates a folder with all its missing parents, each written down in the
// journal first when one is given. A name that exists already (whatever it
// is) is left alone. On failure errno tells why.
FolderResult createDirectoryTree(const std::string& path, InstallJournal* journal = nullptr);

enum class CopyOutcome {
    Running,
    Installed,     // every line done and the patch recorded
    RecordFailed,  // every line done, the record not written
    Cancelled,     // stopped on request; the game is as it was
    Failed,        // see `failure()`
};

// A failure of the worker, reported by the installer's fatal error once the
// worker has put the game folder back.
struct CopyFailure {
    int code = 0;
    int kind = 0;
    int error = 0;  // errno when it failed
    std::string message;
    std::string argument;
    std::string extra;  // ends saying whether the game was left as it was
    bool restored = true;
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
    const CopyFailure& failure() const { return failure_; }

    // The work itself, on the calling thread.
    CopyOutcome run();

private:
    // The worker's entry: the copy, its outcome, the finished flag.
    void threadStart();
    CopyOutcome install(const std::vector<ListLine>& lines);
    // Fails: the journal (if any) is rolled back, and the failure's text
    // says how the game was left.
    CopyOutcome fail(int code, int kind, const std::string& message, const std::string& argument,
                     const std::string& extra);
    CopyOutcome cancel();
    bool copyFile(const std::string& name);
    CopyOutcome failCopy(const std::string& line, const std::string& source, const std::string& target);
    void pauseAfterBlock() const;

    PatchFolders folders_;
    double copyMB_;
    double copiedMB = 0;
    std::function<void()> progressPosted_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<double> fraction_{0};
    CopyOutcome outcome_ = CopyOutcome::Running;
    PatchRecord record_;
    CopyFailure failure_;
    std::unique_ptr<InstallJournal> journal_;
    std::thread thread_;
};
