// Reading the replication table file.
#include "net/replica_table_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/net_hooks.h"
#include "net/replica_table.h"
#include "platform/fs.h"
#include "render/node.h"

namespace {

// A piece is what a 60-byte line buffer holds: 59 characters.
constexpr int kPieceSize = 60;

// Cuts a piece at blanks and tabs and stops at the first line end or at the closing null. "12
// SPACE door SEND\r\n" gives four tokens, the last without its "\r"; a piece of blanks alone gives
// an empty vector, which the reader skips.
std::vector<std::string> tokensOf(const char* piece) {
    std::vector<std::string> tokens;
    const char* p = piece;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == 0 || *p == '\n' || *p == '\r') break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
        tokens.emplace_back(start, p);
    }
    return tokens;
}

// Unlinks and deletes the entries after `head` that are among `made`.
void takeBackFrom(ReplicaEntry& head, std::vector<const ReplicaEntry*>& made) {
    for (ReplicaEntry* e = head.nextEntry(); e && !made.empty();) {
        // The successor is read before the entry may be deleted below.
        ReplicaEntry* next = e->nextEntry();
        // Entries are matched by address and not by id, so one that something else linked under
        // the same id stays.
        auto it = std::find(made.begin(), made.end(), e);
        if (it != made.end()) {
            // The pointer leaves the record before its entry is deleted: takeBackTableFileEntries
            // goes on to read the ids of what is left in `made`.
            made.erase(it);
            e->unlink();
            delete e;
        }
        e = next;
    }
}

}  // namespace

void takeBackTableFileEntries(TableFileEntries& entries, ReplicaTable& table, ReplicaEntry& sendList) {
    std::vector<const ReplicaEntry*>& made = entries.made_;
    // The send list goes first, so that the ids gathered below are those of entries not found
    // there, and only their buckets are searched.
    takeBackFrom(sendList, made);
    // Each entry sits in its id's bucket; the ids are read before any is
    // deleted.
    std::vector<int> ids;
    for (const ReplicaEntry* e : made) ids.push_back(e->id);
    // Several lines may have used the same id; one visit per id is enough.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // find gives the newest entry with the id, which may come from elsewhere, so the walk goes
    // back to the bucket's head. The table refuses negative ids, so -1 marks a head. The whole
    // bucket is then swept, other ids included: 5 and 1029 share bucket 5 (1029 % 1024), and the
    // visit for 5 takes back both.
    for (int id : ids)
        if (ReplicaEntry* first = table.find(id)) {
            // The bucket's head is the entry before the first of the bucket.
            ReplicaEntry* head = static_cast<ReplicaEntry*>(first->previous());
            while (head && head->id != -1) head = static_cast<ReplicaEntry*>(head->previous());
            if (head) takeBackFrom(*head, made);
        }
    made.clear();
}

// Takes the result of add or linkNew as it comes; a null one is dropped, because taking back reads
// the id of each recorded entry.
void noteTableFileEntry(TableFileEntries& entries, ReplicaEntry* entry) {
    if (entry) entries.made_.push_back(entry);
}

TableFileResult readReplicaTableFile(const char* path, ReplicaTable& table, ReplicaEntry& sendList,
                                     const qvNode* viewerSpace, TableFileEntries& made) {
    TableFileResult result;
    if (!path) return result;
    // Binary mode leaves "\r\n" line ends as they are; tokensOf stops at either character.
    std::FILE* file = platform::openFile(path, "rb");
    if (!file) return result;
    result = readReplicaTableFile(file, table, sendList, viewerSpace, made);
    std::fclose(file);
    return result;
}

TableFileResult readReplicaTableFile(std::FILE* file, ReplicaTable& table, ReplicaEntry& sendList,
                                     const qvNode* viewerSpace, TableFileEntries& made) {
    TableFileResult result;
    if (!file) return result;
    result.opened = true;
    // This has to come before the first new entry is noted, since old and new ones share the
    // record `made`. It also means that an empty file still removes what the last reading made.
    takeBackTableFileEntries(made, table, sendList);
    char piece[kPieceSize];
    while (std::fgets(piece, sizeof piece, file)) {
        const std::vector<std::string> tokens = tokensOf(piece);
        if (tokens.size() < 3) continue;
        int kind;
        if (tokens[1] == "SPACE")
            kind = ReplicaEntry::kSpace;
        else if (tokens[1] == "SWITCH")
            kind = ReplicaEntry::kSwitch;
        else
            continue;
        // A number as the C library reads it: text that is not one counts as 0.
        const long id = std::strtol(tokens[0].c_str(), nullptr, 10);
        // Checked before the casts to int below: where long has 64 bits, 3000000000 would pass
        // strtol but not fit. Text such as "abc" arrives here as 0 and is accepted as id 0.
        if (id < 0 || id > INT32_MAX) {
            net::netWarning("Replication table file: negative or oversized id refused", id);
            continue;
        }
        qvNode* node = findNodeIn(nullptr, tokens[2].c_str());
        if (tokens.size() >= 4) {
            // Only lines of exactly three tokens reach the table below. Tokens after SEND are not
            // looked at.
            if (tokens[3] != "SEND") continue;
            noteTableFileEntry(made, sendList.linkNew(static_cast<int>(id), kind, node));
            continue;
        }
        noteTableFileEntry(made, table.add(static_cast<int>(id), kind, node));
        // Without the test for null, an unknown name would match a viewer space that is null as
        // well and set the flag.
        if (node && node == viewerSpace) result.viewerSpaceReplicated = true;
    }
    return result;
}
