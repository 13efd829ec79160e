// The dialog layer without a display: message boxes and posted tasks still
// reach their callers, and labels take GTK's mnemonic form.
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace platform;

TEST(Dialog, WithoutADisplayBoxesGoToTheErrorStreamAndTasksRunAtOnce) {
    ASSERT_FALSE(dialogsAvailable());
    testing::internal::CaptureStderr();
    // The box is shown from a worker thread, and join() returning proves that the call does not
    // wait for an answer.
    std::thread other([] { showDialogMessage("Fatal Error", "from a worker", MessageIcon::Warning); });
    other.join();
    EXPECT_FALSE(askDialogQuestion("", "Stop?"));
    // With nobody to ask, the third argument is the answer; leaving it out means no.
    EXPECT_TRUE(askDialogQuestion("", "Stop?", true));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[Fatal Error] from a worker"), std::string::npos);
    EXPECT_NE(out.find("Stop?"), std::string::npos);

    int ran = 0;
    postToDialogThread([&] { ++ran; });
    // The task has run before the post returns.
    EXPECT_EQ(ran, 1);
}

// A single & becomes _, a doubled && a plain &, and a literal _ is doubled so that GTK does not
// take it for a mnemonic.
TEST(Dialog, WindowsMnemonicsBecomeGtkOnes) {
    const struct {
        const char* windows;
        const char* gtk;
    } cases[] = {
        {"&About...", "_About..."}, {"Save && go", "Save & go"}, {"a_b &c", "a__b _c"}, {"plain", "plain"}};
    for (const auto& c : cases) EXPECT_EQ(gtkMnemonic(c.windows), c.gtk) << c.windows;
}

}  // namespace
