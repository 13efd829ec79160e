// The copy worker.
#include "patch/copy_thread.h"

#include <cerrno>
#include <cstdio>

#include "patch/copy_list.h"
#include "patch/installer_fatal.h"
#include "platform/fs.h"

FolderResult createDirectoryTree(const std::string& path) {
    if (platform::fileExists(path)) return FolderResult::Existed;
    errno = 0;
    if (platform::makeDirectory(path)) return FolderResult::Created;
    if (errno == 0) errno = EIO;
    return FolderResult::Failed;
}

CopyThread::CopyThread(PatchFolders folders, double copyMB, std::function<void()> progressPosted)
    : folders_(std::move(folders)), copyMB_(copyMB), progressPosted_(std::move(progressPosted)) {}

CopyThread::~CopyThread() {
    requestStop();
    wait();
}

void CopyThread::start() {
    thread_ = std::thread([this] {
        outcome_ = run();
        finished_.store(true, std::memory_order_release);
        // One more cue, so the dialog learns of the end without waiting
        // for its timer.
        if (progressPosted_) progressPosted_();
    });
}

void CopyThread::wait() {
    if (thread_.joinable()) thread_.join();
}

CopyOutcome CopyThread::run() {
    const std::vector<ListLine> lines =
        readCopyList(folders_.sourcePath(kCopyListFile), kFatalListUnreadableForCopy);
    for (const ListLine& line : lines) {
        if (line.comment) continue;
        if (stop_.load()) return CopyOutcome::Cancelled;
        if (line.folder) {
            const std::string path = folders_.gamePath(line.name);
            switch (createDirectoryTree(path)) {
                case FolderResult::Created:
                    copiedMB_ += kFolderMB;
                    break;
                case FolderResult::Existed:
                    break;
                case FolderResult::Failed:
                    installerFatalError(kFatalCannotCreateFolder, 2, "Cannot create directory\n",
                                        platform::toNativeSeparators(path).c_str(), "");
            }
        } else {
            copyFile(line.name);
        }
        if (stop_.load()) return CopyOutcome::Cancelled;
        fraction_.store(copyMB_ > 0 ? copiedMB_ / copyMB_ : 1.0, std::memory_order_relaxed);
        if (progressPosted_) progressPosted_();
    }
    platform::flushFileSystem(folders_.game);
    record_ = recordPatch(folders_.gamePath(kInformationFile), folders_.sourcePath(kPatchDescriptionFile),
                          folders_.gamePath(kGameLogFile), folders_.sourcePath(kInterpreterStartUpFile));
    return record_.recorded ? CopyOutcome::Installed : CopyOutcome::RecordFailed;
}

void CopyThread::copyFile(const std::string& name) {
    const std::string source = folders_.sourcePath(name);
    const std::string target = folders_.gamePath(name);
    // Each copy is whole before it replaces its target; the disk is flushed
    // once, when every line is done.
    if (!platform::copyFile(source, target, true, {&stop_, false})) {
        if (stop_.load()) return;  // cut short by Cancel: the target is as it was
        failCopy(name, source, target);
    }
    if (auto copied = platform::findFile(source)) copiedMB_ += roundedMB(copied->size);
    platform::setReadOnly(target, false);
}

void CopyThread::failCopy(const std::string& line, const std::string& source, const std::string& target) {
    const int error = errno;
    // Paths as the system spells them, for the person who reads them.
    const std::string errorFile = platform::absolutePath(folders_.sourcePath(kCopyErrorFile));
    const std::string from = platform::toNativeSeparators(source);
    const std::string to = platform::toNativeSeparators(target);
    const std::string list = platform::toNativeSeparators(folders_.sourcePath(kCopyListFile));
    if (std::FILE* file = std::fopen(errorFile.c_str(), "w")) {
        std::fprintf(file, "%s\n\n%s\n\n%s\n\n%d\n\n%s\n\n%x\n\n", line.c_str(), from.c_str(), to.c_str(), 0,
                     list.c_str(), static_cast<unsigned>(error));
        std::fclose(file);
    }
    const std::string seeFile = "((SEE FILE " + errorFile + "))";
    errno = error;
    installerFatalError(kFatalCannotCopy, 3, "Cannot copy\n", seeFile.c_str(), from.c_str());
}
