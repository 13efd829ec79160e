// Whole or none: the journal of an installation under way.
//
// Before the installer changes anything in the game folder it writes down,
// in the journal folder of the patch folder, what it is about to do, and it
// keeps the old copy of every file it replaces. When the copy fails or is
// cancelled, or when the installer is started again after it was killed,
// everything written down is undone newest first: replaced files are put
// back, new files and folders removed, appended files cut back to their old
// length, and the copies under way (named after their targets) removed.
// Only when every file is in place and the patch is recorded is the journal
// removed, and with it the old copies: that is the moment the installation
// stands.
//
// Every line of the journal is written before what it announces begins,
// and undoing an entry twice does no harm, so a kill at any point, even
// while undoing, leaves something the next start can finish. (The journal
// is not pressed to the disk line by line, which would cost a wait on the
// disk for every file: a power cut mid-way may leave it behind the game
// folder. The new files reach the disk before the journal is let go.)
//
// The journal is a text file: a header naming the game folder, then one
// entry a line. Names are relative to the game folder as they are on the
// disk, with '/' between folders; bytes below '!' and '%' are written as
// "%XX".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/append_file.h"

// In the patch folder: the journal's folder and, in it, the journal.
constexpr const char* kJournalFolder = "upgrade.undo";
constexpr const char* kJournalFile = "journal";
// A new file is written beside its target under the target's name and this
// suffix, then renamed over it.
constexpr const char* kNewFileSuffix = ".rovanfix-new";

enum class JournalKind {
    Folder,    // a folder made that was not there
    NewFile,   // a file put where there was none
    Replaced,  // a file replaced; the old one kept as number `number`
    Appended,  // a file appended to; `number` its length before
};

struct JournalEntry {
    JournalKind kind = JournalKind::Folder;
    std::string name;
    uint64_t number = 0;
    // Appended: false when the file was not there before.
    bool existed = true;
};

struct JournalContents {
    std::string game;
    std::vector<JournalEntry> entries;
};

std::string journalHeader(const std::string& gameFolder);
std::string journalLine(const JournalEntry& entry);
// False for text that is no journal, or has a line that is no entry. A last
// line without its line end is left out: it was being written when the
// installer stopped, before what it announces began.
bool parseJournal(std::string_view text, JournalContents& contents);

class InstallJournal {
public:
    // Starts the journal of an installation into `gameFolder`. Nothing when
    // it cannot be written (errno tells why), or when an unfinished
    // journal is there (EEXIST: recover it first).
    static std::unique_ptr<InstallJournal> begin(const std::string& patchFolder,
                                                 const std::string& gameFolder);
    // Leaves the disk as it is: what was not committed is undone by
    // `rollBack` or at the next start.
    ~InstallJournal();
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    // Paths below are absolute paths inside the game folder, as
    // platform::resolvePath gives them.

    // Makes the folder and its missing parents, each written down first.
    // `created` tells whether any was made.
    bool makeFolders(const std::string& path, bool& created);
    // Puts a new file at `target`: writes it down, keeps the old file, then
    // lets `write` make the new one at `target` by way of the temporary
    // name it is given (a file written whole under that name and renamed
    // over the target). False on failure, errno set; the target is then the
    // old file or, at worst, the new one, and `rollBack` puts it back.
    bool putFile(const std::string& target,
                 const std::function<bool(const std::string& target, const std::string& temporary)>& write);
    // Before `path` is appended to: its length is written down.
    bool noteAppend(const std::string& path);

    // The installation stands: the journal and the old copies go.
    bool commit();
    // Undoes everything written down, newest first, and removes the
    // journal. False when something could not be put back: the journal
    // then stays for the next start.
    bool rollBack();

    const std::string& gameFolder() const { return game_; }

private:
    InstallJournal(std::string folder, std::string game);
    bool write(const JournalEntry& entry);
    // The name relative to the game folder; false for a path outside it.
    bool relativeName(const std::string& path, std::string& name) const;

    std::string folder_;  // the journal's folder
    std::string game_;    // the game folder, absolute
    platform::AppendFile file_;
    std::vector<JournalEntry> entries_;
    uint64_t nextNumber_ = 1;
    bool done_ = false;
};

enum class Recovery {
    None,         // no installation was left unfinished
    Restored,     // one was, and the game is as it was before it
    NotRestored,  // one was, and some of it could not be put back yet
    OtherGame,    // one was, into another game folder than the game's
    Unreadable,   // a journal is there that cannot be read or trusted
};

// At start: undoes the installation from `patchFolder` that was left
// unfinished in `gameFolder` (the game folder of the game's uninstall
// entry; a journal naming another folder is not followed).
Recovery recoverInstallation(const std::string& patchFolder, const std::string& gameFolder);
