// The replication table file (default "net.cfg"): one line per replicated
// node of the world's modules, shared by all stations:
//
//   <id> SPACE|SWITCH <node name> [SEND]
//
// Each station's copy marks with SEND what this station drives: the entry
// goes into its send list; without SEND it goes into the replication table
// and this station applies what the others send. Lines are read in pieces
// of at most 59 characters (a longer line goes on as the next piece);
// tokens are separated by blanks or tabs. A line with another kind word (the
// case matters), another fourth token or fewer than three tokens is skipped
// without a message; a negative id is refused with a warning. A name that
// is not in the name table gives an entry without a target.
//
// The file is read again after each module load: a line whose id and kind
// already have an entry (in the table, or in the send list for SEND) sets
// that entry's target instead of making a second one, so the nodes of the
// module just loaded get their entries and no value is sent twice.
#pragma once

#include <cstdio>

class ReplicaEntry;
class ReplicaTable;
class qvNode;

struct TableFileResult {
    bool opened = false;
    // A table (not SEND) entry names the viewer's space: the camera must
    // then take that space's matrix unchanged.
    bool viewerSpaceReplicated = false;
};

// Reads the file at `path`; a file that does not open is skipped silently.
TableFileResult readReplicaTableFile(const char* path, ReplicaTable& table, ReplicaEntry& sendList,
                                     const qvNode* viewerSpace);
// The same from an open stream (read to its end, not closed).
TableFileResult readReplicaTableFile(std::FILE* file, ReplicaTable& table, ReplicaEntry& sendList,
                                     const qvNode* viewerSpace);
