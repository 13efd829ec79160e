// The copy worker.
#include "patch/copy_thread.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "patch/copy_list.h"
#include "patch/installer_fatal.h"
#include "patch/installer_texts.h"
#include "platform/fs.h"

namespace {

// Does the installer's copying on a thread of its own. A run reads the copy list, refuses bad
// lines, checks the patch description and opens the journal; then it works through the lines in
// list order, records the patch and commits. An error in the list, a copy or the journal goes
// through fail, which notes errno and rolls the journal back; a stop request ends in a rollback
// too. The stop flag, the fraction and the finished flag are atomics shared with the dialog's
// thread, while outcome, record and failure are plain members to be read only once finished is
// seen.
unsigned copyPauseMs() {
    static const unsigned pause = [] {
        const char* text = std::getenv(kCopyPauseVariable);
        if (!text) return 0u;
        const unsigned long value = std::strtoul(text, nullptr, 10);
        // "250" gives 250 and "5000" gives 1000; text that does not start with a number gives 0,
        // which means no pause.
        return static_cast<unsigned>(value < kMaxCopyPauseMs ? value : kMaxCopyPauseMs);
    }();
    return pause;
}

}  // namespace

FolderResult createDirectoryTree(const std::string& path, InstallJournal* journal) {
    if (platform::fileExists(path)) return FolderResult::Existed;
    // Cleared so that a value left by an earlier call is not taken for the reason of this failure.
    // If nothing sets it, EIO stands in below, and Failed comes with a non-zero errno.
    errno = 0;
    bool created = false;
    // With a journal, `created` tells whether any folder was really made; without one, any success
    // of makeDirectory counts as Created. install adds to the copied amount only for Created.
    const bool made = journal ? journal->makeFolders(platform::resolvePath(path), created)
                              : (created = platform::makeDirectory(path));
    if (made && created) return FolderResult::Created;
    if (made) return FolderResult::Existed;
    if (errno == 0) errno = EIO;
    return FolderResult::Failed;
}

CopyThread::CopyThread(PatchFolders folders, double copyMB, std::function<void()> progressPosted)
    : folders_(std::move(folders)), copyMB_(copyMB), progressPosted_(std::move(progressPosted)) {}

CopyThread::~CopyThread() {
    // A std::thread destroyed while still joinable ends the program, so the worker must be joined
    // here. It may first have to roll back, and this waits for that.
    requestStop();
    wait();
}

void CopyThread::start() {
    thread_ = std::thread(&CopyThread::threadStart, this);
}

void CopyThread::threadStart() {
    outcome_ = run();
    // Pairs with the acquire load in finished(): a reader that sees true also sees outcome_,
    // record_ and failure_ complete. Stored any earlier, the flag would let the dialog read them
    // while they are written.
    finished_.store(true, std::memory_order_release);
    // One more cue, so the dialog learns of the end without waiting for
    // its timer.
    if (progressPosted_) progressPosted_();
}

void CopyThread::wait() {
    // Not joinable before start or after an earlier join, so wait may be called repeatedly.
    if (thread_.joinable()) thread_.join();
}

CopyOutcome CopyThread::run() {
    const std::string list = folders_.sourcePath(kCopyListFile);
    std::vector<ListLine> lines;
    std::string refused;
    switch (loadCopyList(list, lines, refused)) {
        case ListResult::Read:
            break;
        case ListResult::Unreadable:
            return fail(kFatalListUnreadableForCopy, 1, "Cannot open", list, "");
        case ListResult::Refused:
            // No system call failed here, so errno is set by hand: fail copies whatever it holds
            // into the failure.
            errno = EINVAL;
            return fail(kFatalListLineRefused, 4, "Refused line of the copy list\n", refused, "");
        case ListResult::TooLarge:
            errno = EFBIG;
            return fail(kFatalListLineRefused, 4, "Copy list too large to be a copy list\n", list, "");
    }
    // Everything that can be known to fail is refused before the first
    // change.
    for (const ListLine& line : lines) {
        if (line.comment || (!leadsOutOfGameFolder(folders_, line) && !leadsOutOfPatchFolder(folders_, line)))
            continue;
        errno = EINVAL;
        return fail(kFatalListLineRefused, 4, "Refused line of the copy list\n", line.name, "");
    }
    const std::string description = folders_.sourcePath(kPatchDescriptionFile);
    const DescriptionCheck check = checkPatchDescription(description);
    // A patch without a description goes on; only one that is there but cannot be read whole stops
    // the installation.
    if (check.present && !check.whole) {
        errno = EINVAL;
        return fail(kFatalDescriptionNotWhole, 6, "Cannot read whole\n",
                    platform::toNativeSeparators(description), check.messages);
    }
    journal_ = InstallJournal::begin(folders_.source, folders_.game);
    if (!journal_) {
        const std::string folder = platform::toNativeSeparators(folders_.sourcePath(kJournalFolder));
        return fail(kFatalJournalUnwritable, 5, "Cannot keep the old files in\n", folder, "");
    }
    return install(lines);
}

CopyOutcome CopyThread::install(const std::vector<ListLine>& lines) {
    for (const ListLine& line : lines) {
        if (line.comment) continue;
        if (stop_.load()) return cancel();
        if (line.folder) {
            const std::string path = folders_.gamePath(line.name);
            switch (createDirectoryTree(path, journal_.get())) {
                case FolderResult::Created:
                    copiedMB += kFolderMB;
                    break;
                case FolderResult::Existed:
                    break;
                case FolderResult::Failed:
                    return fail(kFatalCannotCreateFolder, 2, "Cannot create directory\n",
                                platform::toNativeSeparators(path), "");
            }
        } else if (!copyFile(line.name)) {
            return stop_.load() ? cancel() : outcome_;
        }
        if (stop_.load()) return cancel();
        // With copyMB_ at 2 and one 40000-byte file done, which takes two clusters or 0.0625 MB,
        // this stores 0.03125. When nothing is to be copied copyMB_ is 0, and 1 is stored instead
        // of dividing by it.
        fraction_.store(copyMB_ > 0 ? copiedMB / copyMB_ : 1.0, std::memory_order_relaxed);
        if (progressPosted_) progressPosted_();
    }
    // The last look at the stop flag in this function: once the record is begun, the installation
    // is carried through to its end.
    if (stop_.load()) return cancel();
    record_ = recordPatch(folders_.gamePath(kInformationFile), folders_.sourcePath(kPatchDescriptionFile),
                          folders_.gamePath(kGameLogFile), folders_.sourcePath(kInterpreterStartUpFile),
                          folders_, journal_.get());
    if (record_.journalFailed) {
        const std::string folder = platform::toNativeSeparators(folders_.sourcePath(kJournalFolder));
        return fail(kFatalJournalUnwritable, 5, "Cannot keep the old files in\n", folder, "");
    }
    journal_->commit();
    // A record that was not written does not take the files back. They are committed in both
    // cases, and only the outcome differs.
    return record_.recorded ? CopyOutcome::Installed : CopyOutcome::RecordFailed;
}

CopyOutcome CopyThread::fail(int code, int kind, const std::string& message, const std::string& argument,
                             const std::string& extra) {
    // Taken before anything else, as the rollback below makes system calls that can change errno.
    failure_.error = errno;
    failure_.code = code;
    failure_.kind = kind;
    failure_.message = message;
    failure_.argument = argument;
    // Without a journal nothing was changed yet, so the game counts as restored. Otherwise the
    // rollback happens here, and its result chooses the closing text.
    failure_.restored = !journal_ || journal_->rollBack();
    failure_.extra = extra + "\n\n" + (failure_.restored ? kTextGameLeftAsItWas : kTextGameNotPutBack);
    outcome_ = CopyOutcome::Failed;
    return outcome_;
}

// With no journal, or after a full rollback, the request ends as Cancelled. A rollback that fails
// turns it into a failure with its own code, since the game folder is then left changed. The
// result is only returned; threadStart stores it.
CopyOutcome CopyThread::cancel() {
    if (!journal_ || journal_->rollBack()) return CopyOutcome::Cancelled;
    failure_.error = errno;
    failure_.code = kFatalNotPutBack;
    failure_.kind = 7;
    failure_.message = "Cannot put back the game's files\n";
    failure_.argument = platform::toNativeSeparators(folders_.game);
    failure_.extra = kTextGameNotPutBack;
    failure_.restored = false;
    return CopyOutcome::Failed;
}

void CopyThread::pauseAfterBlock() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(copyPauseMs());
    // In short steps, so Cancel is not kept waiting.
    while (!stop_.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool CopyThread::copyFile(const std::string& name) {
    const std::string source = folders_.sourcePath(name);
    const std::string target = platform::resolvePath(folders_.gamePath(name));
    // Checked before the first copy, and again now that folders were made.
    if (!platform::pathLeadsInside(target, folders_.game, false) ||
        reservedForInstaller(folders_.source, folders_.game, target) ||
        leadsOutOfPatchFolder(folders_, ListLine{name, false, false})) {
        errno = EINVAL;
        fail(kFatalListLineRefused, 4, "Refused line of the copy list\n", name, "");
        return false;
    }
    platform::CopyControl control(&stop_, false);
    if (copyPauseMs() > 0) control.betweenBlocks = [this] { pauseAfterBlock(); };
    // putFile calls this after the entry is written and the old file kept. The temporary name has
    // to be the one it hands over, because that is the name the undo steps remove.
    const bool copied = journal_->putFile(target, [&](const std::string& to, const std::string& temporary) {
        control.temporary = temporary;
        return platform::copyFile(source, to, true, control);
    });
    if (!copied) {
        // Returns without calling fail, so no error is noted; install sees the stop flag and does
        // the rollback through cancel.
        if (stop_.load()) return false;  // cut short by Cancel
        failCopy(name, source, target);
        return false;
    }
    // Rounded to clusters like the total it is measured against; raw sizes would leave the bar
    // short of its end.
    if (auto found = platform::findFile(source)) copiedMB += roundedMB(found->size);
    platform::setReadOnly(target, false);
    return true;
}

CopyOutcome CopyThread::failCopy(const std::string& line, const std::string& source,
                                 const std::string& target) {
    // Building the paths and writing the file below can change errno, so it is saved here and put
    // back before fail reads it.
    const int error = errno;
    // Paths as the system spells them, for the person who reads them.
    const std::string errorFile = platform::absolutePath(folders_.sourcePath(kCopyErrorFile));
    const std::string from = platform::toNativeSeparators(source);
    const std::string to = platform::toNativeSeparators(target);
    const std::string list = platform::toNativeSeparators(folders_.sourcePath(kCopyListFile));
    // This file is only a help to the reader: when it cannot be opened, the failure is still
    // reported. The error number is written in hexadecimal, so 28 appears as 1c.
    if (std::FILE* file = std::fopen(errorFile.c_str(), "w")) {
        std::fprintf(file, "%s\n\n%s\n\n%s\n\n%d\n\n%s\n\n%x\n\n", line.c_str(), from.c_str(), to.c_str(), 0,
                     list.c_str(), static_cast<unsigned>(error));
        std::fclose(file);
    }
    errno = error;
    return fail(kFatalCannotCopy, 3, "Cannot copy\n", "((SEE FILE " + errorFile + "))", from);
}
