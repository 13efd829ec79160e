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
// Only a journal this installer wrote for the game folder is followed: when
// it begins one, it leaves in the game folder a mark (kJournalMarkFile)
// naming the patch folder and a number drawn at random, which the journal's
// header repeats. A journal that came with the patch, or one the mark does
// not name, is never acted on; neither the copy list nor a patch's Scheme
// may write the mark or anything in the journal's folder. What a recovery
// will do is shown to the person before they agree to it.
//
// The journal is a text file: a header naming the game folder and the
// mark's number, then one entry a line. Names are relative to the game folder as they are on the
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
// The largest journal read: a few lines for each name of the largest copy
// list, and every write of the start-up file besides.
constexpr uint64_t kMaxJournalBytes = uint64_t(64) << 20;
// In the game folder: the mark of the journal under way.
constexpr const char* kJournalMarkFile = "rovanfix.mark";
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
    std::string mark;  // the number of the game folder's mark, in hexadecimal
    std::vector<JournalEntry> entries;
};

std::string journalHeader(const std::string& gameFolder, const std::string& mark);
// The mark file's text for a journal in `patchFolder` (absolute).
std::string journalMarkText(const std::string& patchFolder, const std::string& mark);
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
    // Before something outside the installer (a patch's Scheme) opens
    // `path` to write it anew: written down, and the old file kept as a
    // copy of its own (the writer truncates the file it opens, so a second
    // name of it would not keep it).
    bool noteOverwrite(const std::string& path);

    // The installation stands: the journal and the old copies go.
    bool commit();
    // Undoes everything written down, newest first, and removes the
    // journal. False when something could not be put back: the journal
    // then stays for the next start.
    bool rollBack();

    const std::string& gameFolder() const { return game_; }

private:
    InstallJournal(std::string folder, std::string game, std::string mark);
    bool write(const JournalEntry& entry);
    // The name relative to the game folder; false for a path outside it.
    bool relativeName(const std::string& path, std::string& name) const;

    std::string folder_;  // the journal's folder
    std::string game_;    // the game folder, absolute
    std::string mark_;    // the mark file in the game folder
    platform::AppendFile file_;
    std::vector<JournalEntry> entries_;
    uint64_t nextNumber_ = 1;
    bool done_ = false;
};

// True for a path the installer keeps for itself: the journal's folder of
// the patch folder and the game folder's mark. Nothing of a patch (its copy
// list, its Scheme) may write there.
bool reservedForInstaller(const std::string& patchFolder, const std::string& gameFolder,
                          const std::string& path);

enum class Recovery {
    None,         // no installation was left unfinished
    Pending,      // one was, and this installer wrote its journal: it can be undone
    Restored,     // one was, and the game is as it was before it
    NotRestored,  // one was, and some of it could not be put back yet
    OtherGame,    // one was, into another game folder than the game's
    Unreadable,   // a journal is there that cannot be read or trusted
    Foreign,      // a journal is there that this installer did not write for the game folder
};

// What the start finds in the patch folder, before anything is done.
struct RecoveryPlan {
    Recovery state = Recovery::None;
    std::string folder;  // the journal's folder
    std::string game;    // the game folder, absolute
    JournalContents contents;
    // The journal is a leftover that changed nothing of the game (a commit
    // cut short, a header cut): only the journal's folder goes.
    bool leftover = false;
    // The game folder's mark is this journal's.
    bool ownMark = false;
};

// Looks at the patch folder's journal for `gameFolder` (the game folder of
// the game's uninstall entry); changes nothing.
RecoveryPlan planRecovery(const std::string& patchFolder, const std::string& gameFolder);
// What undoing a Pending plan does, newest first, a line each, at most
// `lineLimit` lines and then how many more.
std::string describeRecovery(const RecoveryPlan& plan, std::size_t lineLimit = 20);
// Carries out a plan: a Pending one is undone (Restored or NotRestored), a
// leftover cleared (None); any other state is given back untouched.
Recovery carryOutRecovery(const RecoveryPlan& plan);
// Both at once, for a start that needs no one's consent (tests, fuzzing).
Recovery recoverInstallation(const std::string& patchFolder, const std::string& gameFolder);
