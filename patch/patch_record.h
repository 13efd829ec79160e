// The record of an installed patch in the game folder: an entry in the
// game's log "warn.log" (the time and the patch's descriptions) and the
// pair (patched . D) appended to the game's information file "ksdnfo.scq",
// where D is the whole datum of the patch's description "patch.scq".
//
// The information file is a Scheme data file that the game reads, so it is
// written scrambled with the game's own seed. It is written beside itself
// and renamed over the old one only when complete, and it is left alone
// when it cannot be read whole: a failed record never damages it.
#pragma once

#include <string>

#include "patch/patch_folders.h"
#include "platform/clock.h"

class InstallJournal;

constexpr const char* kInformationFile = "ksdnfo.scq";
constexpr const char* kPatchDescriptionFile = "patch.scq";
constexpr const char* kGameLogFile = "warn.log";
constexpr const char* kInterpreterStartUpFile = "init.sch";

// The time of the log's entry: "year-month-day hour:minute:second: ".
std::string patchLogStamp(const platform::LocalTime& t);

struct PatchRecord {
    bool recorded = false;
    // When not recorded: the line the log got for it.
    std::string problem;
    // The journal could not be written: nothing of the record was changed
    // that it does not know of, and the installation must be undone.
    bool journalFailed = false;
};

// Records the patch. The interpreter built for it (with the installer's
// builtins) first evaluates the start-up file `startUpFile`; its messages
// go to the log as "SCH ERROR: number severity text". That file came with
// the patch: while it runs, files are opened for writing only inside the
// patch folder and the game folder of `confinedTo`, never in the
// installer's journal or mark. With a journal, the log's entry, the new
// information file and every file the start-up file writes in the game
// folder are written down in it, so undoing the installation undoes the
// record and the start-up file's writes too.
PatchRecord recordPatch(const std::string& informationFile, const std::string& patchDescription,
                        const std::string& logFile, const std::string& startUpFile,
                        const PatchFolders& confinedTo, InstallJournal* journal = nullptr);

// The patch description read before anything is copied, so a cut or
// damaged one is refused instead of recorded in part. A missing one is let
// through: the record then says it cannot be read.
struct DescriptionCheck {
    bool present = false;
    bool whole = false;
    // When present but not whole: "PATCH: Cannot read <path> whole", and
    // the reader's messages ("SCH ERROR: number severity text" a line).
    std::string problem;
    std::string messages;
};
DescriptionCheck checkPatchDescription(const std::string& patchDescription);
