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

constexpr const char* kInformationFile = "ksdnfo.scq";
constexpr const char* kPatchDescriptionFile = "patch.scq";
constexpr const char* kGameLogFile = "warn.log";
constexpr const char* kInterpreterStartUpFile = "init.sch";

struct PatchRecord {
    bool recorded = false;
    // When not recorded: the line the log got for it.
    std::string problem;
};

// Records the patch. The interpreter built for it (with the installer's
// builtins) first evaluates the start-up file `startUpFile`; its messages
// go to the log as "SCH ERROR: number severity text".
PatchRecord recordPatch(const std::string& informationFile, const std::string& patchDescription,
                        const std::string& logFile, const std::string& startUpFile);
