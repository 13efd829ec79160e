// The installer's dialog and message boxes over GTK 3.
#include "platform/dialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app.h"

namespace platform {

namespace {

// GTK is started at most once, through dialogsAvailable, and the thread making that first call
// becomes the dialog thread. The public functions choose their path by these three values: show a
// box directly, post it to that thread, or do without a window.
std::once_flag gtkStart;
bool gtkReady = false;
std::thread::id dialogThread;
// The window message boxes are put over (the open progress dialog).
GtkWindow* ownerWindow = nullptr;

bool onDialogThread() {
    // gtkReady is tested first because dialogThread is recorded even when GTK failed to start, and
    // a match alone would then mean nothing.
    return gtkReady && std::this_thread::get_id() == dialogThread;
}

gboolean runPosted(gpointer data) {
    // Takes back ownership of the heap copy made by postToDialogThread, so the task is freed after
    // its single run. G_SOURCE_REMOVE must follow, since a second call would get a dangling
    // pointer.
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
    return G_SOURCE_REMOVE;
}

GtkMessageType messageType(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Warning:
            return GTK_MESSAGE_WARNING;
        case MessageIcon::Question:
            return GTK_MESSAGE_QUESTION;
        case MessageIcon::Information:
            // Information shares the return below with any value outside the enumerators.
            break;
    }
    return GTK_MESSAGE_INFO;
}

// With this variable naming a file, every window shown here writes what a
// person reads in it (its title, labels and buttons) to the end of that
// file when it appears and when its text changes: "window <title>", then
// "label <text>" and "button <text>" lines and an empty line. The window
// tests read it as a person reads the screen.
constexpr const char* kWindowTextsVariable = "ROVAN_WINDOW_TEXTS";

// Walks the widget tree depth first and appends one line for each visible, non-empty label. A
// hidden widget drops its whole subtree. inButton is passed downwards because a button's caption
// is itself a label inside the button: the label "OK" in a button gives "button OK", elsewhere
// "label OK".
void collectTexts(GtkWidget* widget, bool inButton, std::string& out) {
    if (!gtk_widget_get_visible(widget)) return;
    if (GTK_IS_LABEL(widget)) {
        const char* text = gtk_label_get_text(GTK_LABEL(widget));
        if (!text || !*text) return;
        // One line a text: its line ends written as "\n".
        out += inButton ? "button " : "label ";
        for (const char* c = text; *c; ++c) out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
        out += '\n';
        return;
    }
    if (!GTK_IS_CONTAINER(widget)) return;
    const bool button = inButton || GTK_IS_BUTTON(widget);
    // The callback is a plain C function pointer and cannot capture, so the arguments travel in
    // this struct. It may live on the stack because gtk_container_forall finishes before
    // returning. Unlike gtk_container_foreach, that call also visits a container's internal
    // children.
    struct Walk {
        bool button;
        std::string* out;
    } walk{button, &out};
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
            auto* w = static_cast<Walk*>(data);
            collectTexts(child, w->button, *w->out);
        },
        &walk);
}

void recordWindowTexts(GtkWidget* window) {
    const char* file = std::getenv(kWindowTextsVariable);
    // An unmapped window is skipped, so a text set before the window appears is written once, by
    // the map handler, and not as something already on the screen.
    if (!file || !*file || !gtk_widget_get_mapped(window)) return;
    const char* title = gtk_window_get_title(GTK_WINDOW(window));
    std::string block = std::string("window ") + (title ? title : "") + "\n";
    collectTexts(window, false, block);
    if (std::FILE* f = std::fopen(file, "a")) {
        // The block already ends in a line end; the one added here makes the empty line that
        // closes a record. Opening and closing the file for each record lets a reader see it at
        // once.
        std::fprintf(f, "%s\n", block.c_str());
        std::fclose(f);
    }
}

void recordTextsWhenShown(GtkWidget* window) {
    // Runs after the default map handler, which sets the mapped flag that recordWindowTexts tests.
    // The unary plus turns the lambda into the function pointer G_CALLBACK can cast.
    g_signal_connect_after(window, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) { recordWindowTexts(w); }),
                           nullptr);
}

// A box over the dialog stands below it (above it where the screen has no
// room below) rather than over it: on an X server without a window manager
// a window of this program mapped over another of its windows shows none of
// its pixels (it stays black), and the dialog's progress stays in sight.
void placeBesideOwner(GtkWindow* box) {
    if (!ownerWindow || !gtk_widget_get_mapped(GTK_WIDGET(ownerWindow))) return;
    constexpr int kGap = 8;
    int ownerX = 0, ownerY = 0, ownerWidth = 0, ownerHeight = 0;
    gtk_window_get_position(ownerWindow, &ownerX, &ownerY);
    gtk_window_get_size(ownerWindow, &ownerWidth, &ownerHeight);
    GtkRequisition natural{};
    // The box is not shown yet and has no real size, so its natural size stands in for it. This is
    // why the contents must be visible before this function is called.
    gtk_widget_get_preferred_size(GTK_WIDGET(box), nullptr, &natural);
    // An owner at (100, 200) sized 500x250 and a box of 300x120 give x = 100 + (500 - 300) / 2 =
    // 200 and y = 200 + 250 + 8 = 458. In a work area 500 high, 458 + 120 runs past the bottom, so
    // y becomes 200 - 8 - 120 = 72, above the owner.
    int x = ownerX + (ownerWidth - natural.width) / 2;
    int y = ownerY + ownerHeight + kGap;
    GdkRectangle area{};
    GdkWindow* owner = gtk_widget_get_window(GTK_WIDGET(ownerWindow));
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(owner), owner))
        gdk_monitor_get_workarea(monitor, &area);
    // The area stays zero when no monitor is found; the box then goes below the owner without any
    // limits applied.
    if (area.width > 0 && area.height > 0) {
        if (y + natural.height > area.y + area.height) y = ownerY - kGap - natural.height;
        // No room either side: GTK's own place, over the dialog.
        if (y < area.y) return;
        // std::clamp needs its upper bound not to be below the lower one. The inner max ensures
        // that for a box wider than the work area, which then starts at the area's left edge.
        x = std::clamp(x, area.x, std::max(area.x, area.x + area.width - natural.width));
    }
    // Clears the window's placement policy, which could otherwise override the coordinates given
    // next.
    gtk_window_set_position(box, GTK_WIN_POS_NONE);
    gtk_window_move(box, x, y);
}

// Without a window manager nothing hands a new window the keyboard: it stays
// with the window that had it (the game's, when the game asks for a box),
// and Return and Escape never reach the box. The box takes it on appearing.
void takeKeyboardWhenShown(GtkWidget* window) {
    // Waits for map-event, the display's report that the window is mapped, because X refuses focus
    // to a window that is not viewable yet. Returning FALSE lets other handlers see the event.
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                         if (GdkWindow* own = gtk_widget_get_window(w))
                             gdk_window_focus(own, GDK_CURRENT_TIME);
                         return FALSE;
                     }),
                     nullptr);
}

// The questions open on the dialog thread, the last asked last (a question
// asked while another is open stands over it).
std::vector<GtkWidget*> openQuestions;

// Builds the box, runs it in a nested GTK loop and returns the GTK response. Placement and signal
// handlers come before gtk_dialog_run, since that call shows the window. Timers and posted tasks
// keep running meanwhile, so another box can open inside this one.
int runMessageBox(const std::string& caption, const std::string& text, GtkMessageType type,
                  GtkButtonsType buttons) {
    // The text goes through "%s" because the parameter is a printf format; a percent sign in a
    // message would otherwise be read as a conversion.
    GtkWidget* box = gtk_message_dialog_new(ownerWindow, GTK_DIALOG_MODAL, type, buttons, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    if (buttons == GTK_BUTTONS_OK) gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    placeBesideOwner(GTK_WINDOW(box));
    recordTextsWhenShown(box);
    takeKeyboardWhenShown(box);
    const bool question = buttons == GTK_BUTTONS_YES_NO;
    if (question) openQuestions.push_back(box);
    int response = gtk_dialog_run(GTK_DIALOG(box));
    // pop_back removes this very box: nested loops on one thread unwind from the inside out, so a
    // question opened later has already returned and taken itself off.
    if (question) openQuestions.pop_back();
    gtk_widget_destroy(box);
    // The window's removal waits in the connection's buffer until GTK next
    // runs; a program that runs no GTK loop after the box (the game) would
    // leave it on the screen, drawn and dead.
    gdk_display_flush(gdk_display_get_default());
    return response;
}

}  // namespace

bool dialogsAvailable() {
    // The outcome is kept for the process's lifetime: after a headless or failed first call, later
    // calls return false without trying again.
    std::call_once(gtkStart, [] {
        if (headless()) return;
        gtkReady = gtk_init_check(nullptr, nullptr);
        dialogThread = std::this_thread::get_id();
    });
    return gtkReady;
}

bool showStandaloneMessage(const std::string& caption, const std::string& text) {
    static std::once_flag localeKept;
    // Before GTK's start only: later it would only warn.
    std::call_once(localeKept, [] {
        // gtk_disable_setlocale works only ahead of gtk_init_check, so this step must stay before
        // the dialogsAvailable call below.
        if (!headless() && !gtkReady) gtk_disable_setlocale();
    });
    if (!dialogsAvailable() || !onDialogThread()) return false;
    runMessageBox(caption, text, GTK_MESSAGE_INFO, GTK_BUTTONS_OK);
    return true;
}

void postToDialogThread(std::function<void()> task) {
    if (!gtkReady) {
        task();
        return;
    }
    // g_idle_add may be called from any thread but carries a single pointer, hence the heap copy
    // that runPosted frees. The task runs once the dialog thread iterates the default main
    // context, as run, serveWhile and an open message box do.
    g_idle_add(runPosted, new std::function<void()>(std::move(task)));
}

void showDialogMessage(const std::string& caption, const std::string& text, MessageIcon icon) {
    if (!gtkReady) {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        return;
    }
    // The dialog thread must show the box itself: posting it and then waiting would block the very
    // thread that has to run the task.
    if (onDialogThread()) {
        runMessageBox(caption, text, messageType(icon), GTK_BUTTONS_OK);
        return;
    }
    // std::function needs a copyable callable and a promise can only be moved, so it is held by a
    // shared_ptr. The task's own share also keeps the promise alive until set_value returns, even
    // if the waiting thread has already gone on.
    auto shown = std::make_shared<std::promise<void>>();
    std::future<void> answered = shown->get_future();
    postToDialogThread([=] {
        runMessageBox(caption, text, messageType(icon), GTK_BUTTONS_OK);
        shown->set_value();
    });
    // The calling thread sleeps here until the box is answered. The dialog thread must keep
    // serving GTK meanwhile; if it blocks on the caller instead, neither gets further.
    answered.wait();
}

bool askDialogQuestion(const std::string& caption, const std::string& text, bool headlessAnswer) {
    // Any thread other than the dialog thread takes this branch too, even with GTK running: it
    // gets headlessAnswer at once and no window opens.
    if (!onDialogThread()) {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        return headlessAnswer;
    }
    // Closing the box without choosing a button gives a different response code, so it counts as
    // No.
    return runMessageBox(caption, text, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO) == GTK_RESPONSE_YES;
}

void closeDialogQuestion() {
    if (!onDialogThread() || openQuestions.empty()) return;
    // Answers the innermost question, the one whose nested loop is running. The box is destroyed
    // and taken off the list by runMessageBox once gtk_dialog_run returns, not here.
    gtk_dialog_response(GTK_DIALOG(openQuestions.back()), GTK_RESPONSE_NO);
}

// One pass over the label: "Save && &Exit_now" becomes "Save & _Exit__now". A single '&' at the
// very end has no partner and becomes '_'.
std::string gtkMnemonic(const std::string& windowsLabel) {
    std::string out;
    for (std::size_t i = 0; i < windowsLabel.size(); ++i) {
        char c = windowsLabel[i];
        if (c == '&') {
            if (i + 1 < windowsLabel.size() && windowsLabel[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

// Holds the widgets and loop of one dialog. GTK callbacks receive a raw pointer to this object, so
// its address must stay fixed while the window or timer exists; the unique_ptr in ProgressDialog
// provides that. The child widgets belong to the window and go with it.
struct ProgressDialog::Impl {
    ProgressDialogSpec spec;
    ProgressDialogHandlers handlers;
    GtkWidget* window = nullptr;
    GtkWidget* text = nullptr;
    GtkWidget* progress = nullptr;
    GtkWidget* ok = nullptr;
    GtkWidget* cancel = nullptr;
    // The GLib source id of the repeating timer; 0, which GLib does not use as an id, means none
    // is running.
    guint timer = 0;
    GMainLoop* loop = nullptr;
    // Set by quit and not reset, so a run after close returns at once.
    bool closed = false;

    static void onOk(GtkButton*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        if (impl->handlers.ok) impl->handlers.ok();
    }
    static void onCancel(GtkButton*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        if (impl->handlers.cancel) impl->handlers.cancel();
    }
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
        onCancel(nullptr, self);
        return TRUE;  // the window stays until the handler closes it
    }
    static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self) {
        if (event->keyval != GDK_KEY_Escape) return FALSE;
        auto* impl = static_cast<Impl*>(self);
        if (gtk_widget_get_sensitive(impl->cancel)) onCancel(nullptr, self);
        // Escape is consumed even while Cancel is disabled. Other keys get FALSE above and go on
        // to GTK, which lets Return reach the default button.
        return TRUE;
    }
    static gboolean onTimer(gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        if (impl->handlers.timer) impl->handlers.timer();
        return G_SOURCE_CONTINUE;
    }
    static void onAbout(GtkButton*, gpointer self) { static_cast<Impl*>(self)->showAbout(); }

    void showAbout() {
        GtkWidget* about = gtk_dialog_new_with_buttons(spec.aboutTitle.c_str(), GTK_WINDOW(window),
                                                       GTK_DIALOG_MODAL, "OK", GTK_RESPONSE_OK, nullptr);
        gtk_window_set_resizable(GTK_WINDOW(about), FALSE);
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
        gtk_container_set_border_width(GTK_CONTAINER(row), 12);
        gtk_box_pack_start(GTK_BOX(row),
                           gtk_image_new_from_icon_name(spec.iconName.c_str(), GTK_ICON_SIZE_DIALOG), FALSE,
                           FALSE, 0);
        GtkWidget* lines = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
        GtkWidget* heading = gtk_label_new(spec.aboutHeading.c_str());
        gtk_label_set_xalign(GTK_LABEL(heading), 0);
        gtk_box_pack_start(GTK_BOX(lines), heading, FALSE, FALSE, 0);
        GtkWidget* line = gtk_label_new(spec.aboutLine.c_str());
        gtk_label_set_xalign(GTK_LABEL(line), 0);
        gtk_box_pack_start(GTK_BOX(lines), line, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(row), lines, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(about))), row, TRUE, TRUE, 0);
        gtk_dialog_set_default_response(GTK_DIALOG(about), GTK_RESPONSE_OK);
        // Shown before the box is placed, so its size counts them.
        gtk_widget_show_all(row);
        placeBesideOwner(GTK_WINDOW(about));
        recordTextsWhenShown(about);
        gtk_widget_show_all(about);
        gtk_dialog_run(GTK_DIALOG(about));
        gtk_widget_destroy(about);
    }

    void build() {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
        gtk_window_set_icon_name(GTK_WINDOW(window), spec.iconName.c_str());
        g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), this);
        g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), this);

        GtkWidget* grid = gtk_grid_new();
        gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
        gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
        gtk_grid_set_column_spacing(GTK_GRID(grid), 24);
        gtk_container_add(GTK_CONTAINER(window), grid);

        text = gtk_label_new(spec.text.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
        // With wrapping on, this bounds the label's natural width, so a long text grows in height
        // and does not stretch the window.
        gtk_label_set_max_width_chars(GTK_LABEL(text), 48);
        gtk_label_set_xalign(GTK_LABEL(text), 0);
        gtk_label_set_yalign(GTK_LABEL(text), 0);
        gtk_widget_set_size_request(text, 340, 150);
        gtk_widget_set_hexpand(text, TRUE);
        gtk_widget_set_vexpand(text, TRUE);
        // The text fills column 0 over rows 0 to 3, beside the buttons in column 1; the progress
        // bar spans both columns in row 4. Row 2 is left empty, setting the About button apart.
        gtk_grid_attach(GTK_GRID(grid), text, 0, 0, 1, 4);

        ok = gtk_button_new_with_label(spec.okLabel.c_str());
        g_signal_connect(ok, "clicked", G_CALLBACK(onOk), this);
        gtk_grid_attach(GTK_GRID(grid), ok, 1, 0, 1, 1);
        cancel = gtk_button_new_with_label(spec.cancelLabel.c_str());
        g_signal_connect(cancel, "clicked", G_CALLBACK(onCancel), this);
        gtk_grid_attach(GTK_GRID(grid), cancel, 1, 1, 1, 1);
        if (!spec.aboutLabel.empty()) {
            GtkWidget* about = gtk_button_new_with_mnemonic(gtkMnemonic(spec.aboutLabel).c_str());
            g_signal_connect(about, "clicked", G_CALLBACK(onAbout), this);
            gtk_widget_set_valign(about, GTK_ALIGN_END);
            gtk_grid_attach(GTK_GRID(grid), about, 1, 3, 1, 1);
        }

        progress = gtk_progress_bar_new();
        gtk_widget_set_size_request(progress, -1, 20);
        gtk_grid_attach(GTK_GRID(grid), progress, 0, 4, 2, 1);

        // A widget must be able to be the default before the window accepts it as such, so the
        // order of these two calls matters.
        gtk_widget_set_can_default(ok, TRUE);
        gtk_window_set_default(GTK_WINDOW(window), ok);
        recordTextsWhenShown(window);
    }

    void quit() {
        // The flag covers a close before run: quitting a loop that has not started has no lasting
        // effect, because g_main_loop_run marks it running again.
        closed = true;
        if (loop) g_main_loop_quit(loop);
    }
};

ProgressDialog::ProgressDialog(const ProgressDialogSpec& spec, ProgressDialogHandlers handlers)
    : impl_(std::make_unique<Impl>()) {
    impl_->spec = spec;
    impl_->handlers = std::move(handlers);
    // build reads the labels from spec and connects the signals to the Impl, so spec must be
    // stored first.
    impl_->build();
    ownerWindow = GTK_WINDOW(impl_->window);
}

ProgressDialog::~ProgressDialog() {
    // The timer goes first because its source holds a pointer to the Impl about to be freed.
    stopTimer();
    // Cleared only if it still names this window; a dialog made later has put its own window there
    // and keeps it.
    if (ownerWindow == GTK_WINDOW(impl_->window)) ownerWindow = nullptr;
    gtk_widget_destroy(impl_->window);
    if (impl_->loop) g_main_loop_unref(impl_->loop);
}

void ProgressDialog::setText(const std::string& text) {
    gtk_label_set_text(GTK_LABEL(impl_->text), text.c_str());
    recordWindowTexts(impl_->window);
}

void ProgressDialog::setProgress(int position) {
    // A range of at least 1 avoids a division by zero and keeps the clamp bounds in order. With a
    // range of 1000, position 250 gives 0.25 and 1200 is cut to 1.0.
    const int range = std::max(1, impl_->spec.progressRange);
    position = std::clamp(position, 0, range);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(impl_->progress), static_cast<double>(position) / range);
}

void ProgressDialog::enableOk(bool enabled) {
    gtk_widget_set_sensitive(impl_->ok, enabled);
}

void ProgressDialog::enableCancel(bool enabled) {
    gtk_widget_set_sensitive(impl_->cancel, enabled);
}

void ProgressDialog::startTimer(unsigned milliseconds) {
    // Replaces any running timer, so two sources do not call the handler side by side.
    stopTimer();
    impl_->timer = g_timeout_add(milliseconds, Impl::onTimer, impl_.get());
}

void ProgressDialog::stopTimer() {
    if (impl_->timer) g_source_remove(impl_->timer);
    // Forgetting the id makes a repeated call harmless, such as the destructor's after an explicit
    // stop; removing the same source twice would draw a GLib warning.
    impl_->timer = 0;
}

void ProgressDialog::run() {
    if (impl_->closed) return;
    gtk_widget_show_all(impl_->window);
    gtk_widget_grab_focus(impl_->ok);
    if (!impl_->loop) impl_->loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(impl_->loop);
    // The window is hidden, not destroyed, so the setters still have valid widgets until the
    // destructor runs.
    gtk_widget_hide(impl_->window);
}

void ProgressDialog::close() {
    impl_->quit();
}

void ProgressDialog::serveWhile(const std::function<bool()>& busy) {
    while (busy()) {
        // The iteration does not block, so busy is asked again after each one; the 2 ms sleep when
        // nothing was dispatched keeps the wait from using a full processor core. The closed flag
        // is not consulted, so the loop ends only when busy answers false.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
}

}  // namespace platform
