// The installer's texts: its string table (Russian, kept in UTF-8 as the
// dialog shows them) and the captions of its windows.
#pragma once

enum InstallerString {
    kStringAbout = 101,           // the About button
    kStringGameNotFound = 102,    // no game folder
    kStringNoDiskSpace = 103,     // not enough free space
    kStringMinimalInstall = 104,  // the game was installed without its common module
    kStringIntro = 105,           // the dialog's first text
    kStringCopying = 106,         // while copying
    kStringFinished = 107,        // when the copy has finished
    kStringAskCancel = 108,       // Cancel while copying
};

// The text of a string id; "" for an id outside the table.
const char* installerString(int id);

constexpr const char* kDialogTitle = "Quorrel  2 - patch";
constexpr const char* kAboutTitle = "About rovanfix";
constexpr const char* kAboutHeading = "Quorrel 2 - patch";
constexpr const char* kAboutLine = "rovanfix: brings an installed game up to date";
constexpr const char* kFatalCaption = "Fatal Error";

// The installer's own texts, beside the string table: what it says about
// installing the whole patch or none of it.
constexpr const char* kTextGameLeftAsItWas = "Nothing was installed: the game was left as it was.";
constexpr const char* kTextGameNotPutBack =
    "Not all of the game could be put back as it was. rovanfix puts back the rest when it is started again "
    "from the patch's folder.";
constexpr const char* kTextUnfinishedPutBack =
    "The last installation of this patch did not finish. The game was put back as it was before it.";
constexpr const char* kTextUnfinishedNotPutBack =
    "The last installation of this patch did not finish, and not all of the game could be put back as it "
    "was. Start rovanfix again from the patch's folder to try once more.";
constexpr const char* kTextUnfinishedOtherGame =
    "The last installation of this patch did not finish, in another folder than the game's. It was left "
    "as it is; nothing is installed.";
constexpr const char* kTextUnfinishedUnreadable =
    "The record of an unfinished installation of this patch (the folder \"upgrade.undo\" of the patch) "
    "cannot be read. Nothing is installed.";
constexpr const char* kTextAskPutBack =
    "The last installation of this patch did not finish. To put the game back as it was before it, "
    "rovanfix will:";
constexpr const char* kTextUnfinishedLeft =
    "The game was left as it is; nothing is installed. Start rovanfix again from the patch's folder to "
    "put it back.";
constexpr const char* kTextUnfinishedForeign =
    "The patch's folder holds a record of an unfinished installation (the folder \"upgrade.undo\") that "
    "rovanfix did not write for this game. It was not followed and nothing of the game was changed; "
    "nothing is installed.";
constexpr const char* kTextAlreadyRunning = "rovanfix is installing this patch already.";
