// Shared fixtures of the installer's tests: a patch folder and a game folder
// side by side with the game's uninstall entry, and a dialog view that
// records what the installer shows and runs posted tasks when served.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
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
        if (onAsk) onAsk();
        return answer;
    }
    void post(std::function<void()> task) override {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(task));
    }
    void serveWhile(const std::function<bool()>& busy) override {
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
};

// Serves the dialog as its timer would until the copy has ended.
inline void serveUntilDone(PatchInstaller& installer, RecordingView& view) {
    view.serveWhile([&] {
        installer.timer();
        return installer.copying();
    });
}

}  // namespace patchtest
