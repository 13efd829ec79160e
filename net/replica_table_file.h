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
// Each line used makes a new entry, linked first: a later line with the
// same id is found before an earlier one. The file is read again after each
// module load; that reading first takes back the entries the last one made
// (TableFileEntries), so the nodes of the module just loaded get their
// entries and no value is sent twice.
#pragma once

#include <cstdio>
#include <vector>

class ReplicaEntry;
class ReplicaTable;
class qvNode;

struct TableFileResult {
    bool opened = false;
    // A table (not SEND) entry names the viewer's space: the camera must
    // then take that space's matrix unchanged.
    bool viewerSpaceReplicated = false;
};

// The entries one reading made, in the table and in the send list. The
// next reading with the same record unlinks and deletes those of them still
// linked there; whoever clears the table or the list forgets the record.
class TableFileEntries {
public:
    void forget() { made_.clear(); }
    size_t size() const { return made_.size(); }

private:
    friend void takeBackTableFileEntries(TableFileEntries&, ReplicaTable&, ReplicaEntry&);
    friend void noteTableFileEntry(TableFileEntries&, ReplicaEntry*);
    std::vector<const ReplicaEntry*> made_;
};

// Reads the file at `path`; a file that does not open is skipped silently
// (and takes nothing back).
TableFileResult readReplicaTableFile(const char* path, ReplicaTable& table, ReplicaEntry& sendList,
                                     const qvNode* viewerSpace, TableFileEntries& made);
// The same from an open stream (read to its end, not closed).
TableFileResult readReplicaTableFile(std::FILE* file, ReplicaTable& table, ReplicaEntry& sendList,
                                     const qvNode* viewerSpace, TableFileEntries& made);
