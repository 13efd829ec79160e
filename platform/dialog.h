// Dialog windows over GTK 3 for the patch installer: one modal window with a
// text, a progress bar, OK, Cancel and an "About..." button, and the message
// boxes it asks with.
//
// GTK belongs to the thread that first asked for it (the program's main
// thread). Other threads reach it only through `postToDialogThread`; a
// message box asked for on another thread is shown by the dialog thread
// while the asking thread waits. Without a display (see `headless`) no
// window opens: message boxes go to the standard error, and the program's
// logic is driven without the dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// True when GTK could be started on a display (started at the first call,
// which makes the calling thread the dialog thread).
bool dialogsAvailable();

// Runs `task` on the dialog thread at its next idle moment; callable from
// any thread. Without dialogs the task runs at once on the calling thread.
void postToDialogThread(std::function<void()> task);

enum class MessageIcon { Warning, Question, Information };

// A message box with one OK button over the open dialog (texts UTF-8). From
// another thread it is shown by the dialog thread and this call waits until
// it is answered. Without dialogs: "[caption] text" on the standard error.
void showDialogMessage(const std::string& caption, const std::string& text, MessageIcon icon);

// A message box for a program that is not a dialog program (the game's
// statistics report where SDL has no message boxes of its own): GTK is
// started on the calling thread, leaving the process's locale alone (the
// game formats its numbers and files with the C locale), and the box waits
// for its OK. False, and nothing shown, when no dialog can open.
bool showStandaloneMessage(const std::string& caption, const std::string& text);

// A Yes/No question over the open dialog, from the dialog thread; true for
// Yes. Without dialogs the answer is `headlessAnswer`.
bool askDialogQuestion(const std::string& caption, const std::string& text, bool headlessAnswer = false);
// Closes the question `askDialogQuestion` has open (from the dialog thread,
// which serves the window while the question waits): its answer is No.
// Nothing when no question is open.
void closeDialogQuestion();

struct ProgressDialogSpec {
    std::string title;
    std::string text;
    std::string okLabel = "OK";
    std::string cancelLabel = "Cancel";
    // The button that opens the About box ('&' marks its mnemonic, as in
    // the Windows resources the texts come from); empty for none.
    std::string aboutLabel;
    std::string aboutTitle;
    std::string aboutHeading;
    std::string aboutLine;
    std::string iconName = "system-software-update";
    int progressRange = 1000;
};

struct ProgressDialogHandlers {
    std::function<void()> ok;
    // Cancel, the window's close button and Esc.
    std::function<void()> cancel;
    std::function<void()> timer;
};

// The modal window. Made, run and closed on the dialog thread; needs
// `dialogsAvailable()`.
class ProgressDialog {
public:
    ProgressDialog(const ProgressDialogSpec& spec, ProgressDialogHandlers handlers);
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    void setText(const std::string& text);
    // Position within 0..progressRange (clamped).
    void setProgress(int position);
    void enableOk(bool enabled);
    void enableCancel(bool enabled);
    // One repeating timer calls the timer handler every `milliseconds`.
    void startTimer(unsigned milliseconds);
    void stopTimer();

    // Shows the window and serves it until `close`; `close` from a handler
    // called before `run` (the first check failing) makes `run` return at
    // once.
    void run();
    void close();
    // Serves the window (and posted tasks) while `busy` answers true.
    void serveWhile(const std::function<bool()>& busy);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// "&About..." → "_About...": a Windows mnemonic in GTK's form ("&&" is a
// plain '&', a '_' is doubled).
std::string gtkMnemonic(const std::string& windowsLabel);

}  // namespace platform
