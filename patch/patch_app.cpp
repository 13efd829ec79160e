// The installer's window: PatchInstaller's view over the GTK dialog.
#include "patch/patch_app.h"

#include <cstdio>

#include "patch/installer_fatal.h"
#include "patch/installer_texts.h"
#include "patch/patch_installer.h"
#include "platform/dialog.h"
#include "platform/fs.h"

namespace {

// Joins PatchInstaller to a GTK progress dialog: button and timer events go from the dialog to the
// installer, whose calls come back through this view and are forwarded. The dialog is built after
// the installer, which already holds the view, so the pointer starts null and attach must run
// before the first forwarded call. Message boxes, questions and posted tasks go to platform
// functions and do not use the pointer.
class DialogView : public PatchDialogView {
public:
    void attach(platform::ProgressDialog* dialog) { dialog_ = dialog; }

    void setText(const std::string& text) override { dialog_->setText(text); }
    void setProgress(int position) override { dialog_->setProgress(position); }
    void enableOk(bool enabled) override { dialog_->enableOk(enabled); }
    void enableCancel(bool enabled) override { dialog_->enableCancel(enabled); }
    void startTimer(unsigned milliseconds) override { dialog_->startTimer(milliseconds); }
    void stopTimer() override { dialog_->stopTimer(); }
    void warn(const std::string& text) override {
        platform::showDialogMessage("", text, platform::MessageIcon::Warning);
    }
    bool ask(const std::string& text) override { return platform::askDialogQuestion("", text); }
    void closeQuestion() override { platform::closeDialogQuestion(); }
    void post(std::function<void()> task) override { platform::postToDialogThread(std::move(task)); }
    void serveWhile(const std::function<bool()>& busy) override { dialog_->serveWhile(busy); }
    void close() override { dialog_->close(); }

private:
    platform::ProgressDialog* dialog_ = nullptr;
};

void showFatalBox(const std::string& caption, const std::string& text) {
    platform::showDialogMessage(caption, text, platform::MessageIcon::Warning);
}

}  // namespace

int runPatchApp() {
    if (!platform::dialogsAvailable()) {
        std::fprintf(stderr, "rovanfix: no display to show the installer on\n");
        return kExitNotInstalled;
    }
    // Set before the installer exists, so that a fatal error appears in a box instead of going to
    // the standard error.
    setInstallerMessageSink(showFatalBox);

    // Declared in the order view, installer, dialog, since each refers to the one before.
    // Destruction runs backwards, so the installer can still reach the view while it stops a copy.
    DialogView view;
    PatchInstaller installer(PatchFolders{platform::currentDirectory(), ""}, view, platform::freeDiskSpace);
    platform::ProgressDialogSpec spec;
    spec.title = kDialogTitle;
    spec.text = installerString(kStringIntro);
    spec.aboutLabel = installerString(kStringAbout);
    spec.aboutTitle = kAboutTitle;
    spec.aboutHeading = kAboutHeading;
    spec.aboutLine = kAboutLine;
    spec.progressRange = kProgressRange;
    platform::ProgressDialog dialog(
        spec, {[&] { installer.ok(); }, [&] { installer.cancel(); }, [&] { installer.timer(); }});
    view.attach(&dialog);
    // A refusal has already shown its reason and closed the dialog, so the loop is skipped and the
    // exit code is still kExitNotInstalled.
    if (installer.initDialog()) dialog.run();
    return installer.exitCode();
}
