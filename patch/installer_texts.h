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
