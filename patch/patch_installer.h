// What the installer's dialog does, apart from the window itself: the check
// when it opens, OK starting the copy, Cancel asking while copying, the
// progress and the end. The window is reached through `PatchDialogView`,
// which the program gives over GTK and tests give as a recording fake.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "patch/copy_list.h"
#include "patch/copy_thread.h"
#include "patch/installation_check.h"
#include "patch/patch_folders.h"
#include "platform/folder_lock.h"

class PatchDialogView {
public:
    virtual ~PatchDialogView() = default;
    virtual void setText(const std::string& text) = 0;
    virtual void setProgress(int position) = 0;  // 0..kProgressRange (may pass it a little)
    virtual void enableOk(bool enabled) = 0;
    virtual void enableCancel(bool enabled) = 0;
    virtual void startTimer(unsigned milliseconds) = 0;
    virtual void stopTimer() = 0;
    // Message boxes over the dialog, with an empty caption: a warning with
    // OK, a question with Yes and No (true for Yes).
    virtual void warn(const std::string& text) = 0;
    virtual bool ask(const std::string& text) = 0;
    // Takes an open question away, as if No were its answer (the dialog is
    // served while a question is open, and the question may no longer
    // apply); nothing when none is open.
    virtual void closeQuestion() = 0;
    // Runs `task` on the dialog's thread; callable from any thread.
    virtual void post(std::function<void()> task) = 0;
    // Keeps serving the dialog (and posted tasks) while `busy` is true.
    virtual void serveWhile(const std::function<bool()>& busy) = 0;
    // Ends the dialog.
    virtual void close() = 0;
};

constexpr int kProgressRange = 1000;
constexpr unsigned kProgressTimerMs = 300;

// Exit codes of the installer.
constexpr int kExitInstalled = 0;
constexpr int kExitNotInstalled = 1;  // the check refused, or the copy was cancelled (and undone)
constexpr int kExitRecordFailed = 2;  // the files are in, the record could not be written

class PatchInstaller {
public:
    // Reads the settings of the patch folder `folders.source`.
    PatchInstaller(PatchFolders folders, PatchDialogView& view, FreeSpaceQuery freeBytes);
    // Stops a copy that still runs.
    ~PatchInstaller();
    PatchInstaller(const PatchInstaller&) = delete;
    PatchInstaller& operator=(const PatchInstaller&) = delete;

    // The dialog opens: the first text, the bar at 0, then the check. False
    // (after the reason's message box, with the dialog closed) when the game
    // cannot be patched. Before the check, an installation from this patch
    // folder that did not finish (the installer was killed) is shown, and
    // undone when the person agrees; a journal this installer did not write
    // for the game is never followed. One installer works from a patch
    // folder at a time.
    bool initDialog();
    void ok();
    void cancel();
    // The timer and the worker's cue both bring the bar up to date and
    // notice the end of the copy.
    void timer();
    void progressPosted();

    bool copying() const { return copy_ != nullptr; }
    bool finished() const { return finished_; }
    const PatchFolders& folders() const { return folders_; }
    const InstallerSettings& settings() const { return settings_; }
    const RequiredSpace& space() const { return space_; }
    int exitCode() const { return exitCode_; }

private:
    void update();
    // Undoes an unfinished installation; false (after saying why) when the
    // installer cannot go on.
    bool recoverUnfinished();
    void refuse(const std::string& text);

    PatchFolders folders_;
    PatchDialogView& view_;
    FreeSpaceQuery freeBytes_;
    platform::FolderLock lock_;
    InstallerSettings settings_;
    RequiredSpace space_;
    std::unique_ptr<CopyThread> copy_;
    // Set while a cue of the worker waits on the dialog's thread, so a fast
    // copy does not flood it with one cue per line.
    std::shared_ptr<std::atomic<bool>> cuePending_ = std::make_shared<std::atomic<bool>>(false);
    bool finished_ = false;
    int exitCode_ = kExitNotInstalled;
};
