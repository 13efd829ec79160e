// The installer's string table and captions against the texts written out
// in dialog_texts.h.
#include "patch/installer_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "dialog_texts.h"

namespace {

TEST(InstallerTexts, TheStringTableHoldsEachTextLetterForLetter) {
    const struct {
        int id;
        const char* text;
    } table[] = {
        {101, patchtest::kAboutText},       {102, patchtest::kGameNotFoundText},
        {103, patchtest::kNoDiskSpaceText}, {104, patchtest::kMinimalInstallText},
        {105, patchtest::kIntroText},       {106, patchtest::kCopyingText},
        {107, patchtest::kFinishedText},    {108, patchtest::kAskCancelText},
    };
    for (const auto& entry : table) EXPECT_EQ(std::string(installerString(entry.id)), entry.text) << entry.id;
    // Ids outside the table have no text.
    for (int id : {0, 100, 109, -1}) EXPECT_EQ(std::string(installerString(id)), "") << id;
    EXPECT_EQ(std::string(kDialogTitle), patchtest::kTitleText);
    EXPECT_EQ(std::string(kTextGameLeftAsItWas), patchtest::kGameLeftAsItWasText);
    EXPECT_EQ(std::string(kTextUnfinishedPutBack), patchtest::kUnfinishedPutBackText);
}

}  // namespace
