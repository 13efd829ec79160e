// The installer's dialog logic.
#include "patch/patch_installer.h"

#include <algorithm>
#include <cerrno>

#include "patch/install_journal.h"
#include "patch/installer_fatal.h"
#include "patch/installer_texts.h"

PatchInstaller::PatchInstaller(PatchFolders folders, PatchDialogView& view, FreeSpaceQuery freeBytes)
    : folders_(std::move(folders)), view_(view), freeBytes_(freeBytes), settings_(readSettings(folders_)) {}

PatchInstaller::~PatchInstaller() {
    if (copy_) copy_->requestStop();
}

bool PatchInstaller::initDialog() {
    view_.setProgress(0);
    view_.setText(installerString(kStringIntro));
    if (!lock_.take(folders_.source)) {
        refuse(kTextAlreadyRunning);
        return false;
    }
    if (!recoverUnfinished()) return false;
    if (int reason = checkInstallation(folders_, settings_, space_, freeBytes_)) {
        refuse(installerString(reason));
        return false;
    }
    return true;
}

void PatchInstaller::refuse(const std::string& text) {
    view_.warn(text);
    view_.close();
}

bool PatchInstaller::recoverUnfinished() {
    // Without a game the check says so; a journal needs the game's folder.
    const std::string game = findGameFolder(settings_.applicationName);
    if (game.empty()) return true;
    const RecoveryPlan plan = planRecovery(folders_.source, game);
    switch (plan.state) {
        case Recovery::None:
            carryOutRecovery(plan);  // a leftover of the journal's folder, if any
            return true;
        case Recovery::Pending:
            // Begun, and killed before it changed anything.
            if (plan.contents.entries.empty()) {
                carryOutRecovery(plan);
                return true;
            }
            break;
        case Recovery::OtherGame:
            refuse(kTextUnfinishedOtherGame);
            return false;
        case Recovery::Foreign:
            refuse(kTextUnfinishedForeign);
            return false;
        case Recovery::Unreadable:
        case Recovery::Restored:
        case Recovery::NotRestored:
            refuse(kTextUnfinishedUnreadable);
            return false;
    }
    // Nothing of the game changes before the person has seen what will.
    if (!view_.ask(std::string(kTextAskPutBack) + "\n\n" + describeRecovery(plan))) {
        refuse(kTextUnfinishedLeft);
        return false;
    }
    if (carryOutRecovery(plan) != Recovery::Restored) {
        refuse(kTextUnfinishedNotPutBack);
        return false;
    }
    view_.warn(kTextUnfinishedPutBack);
    return true;
}

void PatchInstaller::ok() {
    if (finished_) {
        view_.close();
        return;
    }
    if (copy_) return;
    view_.enableOk(false);
    view_.setText(installerString(kStringCopying));
    std::shared_ptr<std::atomic<bool>> pending = cuePending_;
    PatchDialogView* view = &view_;
    copy_ = std::make_unique<CopyThread>(folders_, space_.copyMB, [this, pending, view] {
        if (pending->exchange(true)) return;
        view->post([this, pending] {
            pending->store(false);
            progressPosted();
        });
    });
    copy_->start();
    view_.startTimer(kProgressTimerMs);
}

void PatchInstaller::cancel() {
    if (!copy_) {
        view_.close();
        return;
    }
    // The dialog is served while the question is open: the copy may end
    // meanwhile, and then the question is taken away (the end is shown, and
    // its OK closes the dialog).
    if (!view_.ask(installerString(kStringAskCancel)) || !copy_) return;
    copy_->requestStop();
    // The worker stops at its next line or block; the dialog keeps being
    // served meanwhile, as the worker may be showing a message box. A cue
    // served on the way may already notice the end and let the worker go.
    view_.serveWhile([this] { return copy_ && !copy_->finished(); });
    update();
    view_.close();
}

void PatchInstaller::timer() {
    update();
}

void PatchInstaller::progressPosted() {
    update();
}

void PatchInstaller::update() {
    if (!copy_) return;
    // The fraction may pass 1 a little; anything absurd is held in range.
    const double fraction = std::clamp(copy_->fraction(), 0.0, 1000.0);
    view_.setProgress(static_cast<int>(fraction * kProgressRange));
    if (!copy_->finished()) return;
    copy_->wait();
    const CopyOutcome outcome = copy_->outcome();
    if (outcome == CopyOutcome::Failed) {
        // Nothing is installed: the bar says so behind the message.
        const CopyFailure failure = copy_->failure();
        copy_.reset();
        view_.stopTimer();
        view_.setProgress(0);
        errno = failure.error;
        installerFatalError(failure.code, failure.kind, failure.message.c_str(), failure.argument.c_str(),
                            failure.extra.c_str());
    }
    std::string text = installerString(kStringFinished);
    if (outcome == CopyOutcome::RecordFailed) text += "\n\n" + copy_->record().problem;
    exitCode_ = outcome == CopyOutcome::Installed      ? kExitInstalled
                : outcome == CopyOutcome::RecordFailed ? kExitRecordFailed
                                                       : kExitNotInstalled;
    copy_.reset();
    view_.stopTimer();
    if (outcome == CopyOutcome::Cancelled) return;
    // A Cancel question still open would stop nothing now: its Yes would
    // close the installer over a patch that is in.
    view_.closeQuestion();
    view_.enableOk(true);
    view_.enableCancel(false);
    view_.setText(text);
    finished_ = true;
}
