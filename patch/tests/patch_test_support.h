// Shared fixtures of the installer's tests: a patch folder and a game folder
// side by side with the game's uninstall entry, and a dialog view that
// records what the installer shows and runs posted tasks when served.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "patch/patch_installer.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "testkit/patch_folder_writer.h"
#include "testkit/temp_dir.h"

namespace patchtest {

inline testkit::PatchFolderSpec patchSpec(std::vector<std::string> lines,
                                          std::vector<testkit::FixtureFile> files = {},
                                          std::string description = {}) {
    testkit::PatchFolderSpec spec;
    spec.listLines = std::move(lines);
    spec.files = std::move(files);
    spec.description = std::move(description);
    return spec;
}

inline testkit::GameFolderSpec gameSpec(std::vector<testkit::FixtureFile> files,
                                        std::string information = "()\n") {
    testkit::GameFolderSpec spec;
    spec.files = std::move(files);
    spec.information = std::move(information);
    return spec;
}

class Folders {
public:
    explicit Folders(const testkit::PatchFolderSpec& patch = {}, const testkit::GameFolderSpec& game = {})
        : written_(testkit::writePatchFixture(root_.path(), patch, game)) {
        setenv("ROVAN_REGISTRY", registry().c_str(), 1);
    }
    ~Folders() {
        unsetenv("ROVAN_REGISTRY");
        platform::profileFlushCache();
    }

    const std::string& patchFolder() const { return written_.patch; }
    const std::string& gameFolder() const { return written_.game; }
    const std::string& registry() const { return written_.registry; }
    std::string game(const std::string& name) const { return gameFolder() + "/" + name; }
    std::string patch(const std::string& name) const { return patchFolder() + "/" + name; }
    std::string readGame(const std::string& name) const {
        auto bytes = platform::readFile(game(name));
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    PatchFolders folders() const { return PatchFolders{patchFolder(), gameFolder()}; }
    // A file beside the patch and game folders (a test's own notes).
    std::string beside(const std::string& name) const { return root_.path() + "/" + name; }

private:
    testkit::TempDir root_;
    testkit::PatchFixtureFolders written_;
};

// Free space without limit, or exactly a given amount.
inline uint64_t plentyOfSpace(const std::string&) {
    return uint64_t(1) << 50;
}

class RecordingView : public PatchDialogView {
public:
    std::string text;
    int progress = -1;
    bool okEnabled = true;
    bool cancelEnabled = true;
    bool timerRunning = false;
    bool closed = false;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    bool answer = false;
    // Called (on the test's thread) when the installer asks, before the
    // answer is given.
    std::function<void()> onAsk;

    void setText(const std::string& t) override { text = t; }
    void setProgress(int position) override { progress = position; }
    void enableOk(bool enabled) override { okEnabled = enabled; }
    void enableCancel(bool enabled) override { cancelEnabled = enabled; }
    void startTimer(unsigned) override { timerRunning = true; }
    void stopTimer() override { timerRunning = false; }
    void warn(const std::string& t) override { warnings.push_back(t); }
    bool ask(const std::string& t) override {
        questions.push_back(t);
        questionOpen = true;
        if (onAsk) onAsk();
        // A question taken away while open answers No, as its box does.
        const bool taken = !questionOpen;
        questionOpen = false;
        return taken ? false : answer;
    }
    // Questions taken away by the installer while open.
    int questionsClosed = 0;
    void closeQuestion() override {
        if (!questionOpen) return;
        questionOpen = false;
        ++questionsClosed;
    }
    // Called on the posting thread (the worker's) before a task is queued.
    std::function<void()> onPost;
    // Set once the installer serves the dialog while the worker stops.
    std::atomic<bool> serving{false};

    void post(std::function<void()> task) override {
        if (onPost) onPost();
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(task));
    }
    void serveWhile(const std::function<bool()>& busy) override {
        serving = true;
        while (busy()) {
            if (runPosted() == 0) std::this_thread::yield();
        }
        runPosted();
    }
    void close() override { closed = true; }

    // Runs the tasks posted so far; the number run.
    int runPosted() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks.swap(posted_);
        }
        for (auto& task : tasks) task();
        return static_cast<int>(tasks.size());
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
    bool questionOpen = false;
};

// Everything in a folder, links not followed: each entry's relative name
// with its kind and contents (a link's target), to compare a folder with
// itself before and after.
inline std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        const std::string name = std::filesystem::relative(path, folder).generic_string();
        std::error_code kindError;
        const auto status = std::filesystem::symlink_status(path, kindError);
        if (std::filesystem::is_symlink(status)) {
            entries[name] = "link " + std::filesystem::read_symlink(path, kindError).string();
        } else if (std::filesystem::is_directory(status)) {
            entries[name] = "folder";
        } else {
            auto bytes = platform::readFile(path.string());
            const auto attributes = platform::fileAttributes(path.string());
            const bool readOnly = attributes && (*attributes & platform::kAttributeReadOnly);
            entries[name] = std::string(readOnly ? "read-only " : "") + "file " +
                            (bytes ? std::string(bytes->begin(), bytes->end()) : "<unreadable>");
        }
    }
    return entries;
}

// Serves the dialog as its timer would until the copy has ended.
inline void serveUntilDone(PatchInstaller& installer, RecordingView& view) {
    view.serveWhile([&] {
        installer.timer();
        return installer.copying();
    });
}

}  // namespace patchtest
