// Reading the replication table file.
#include "net/replica_table_file.h"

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

ReplicaEntry* sentEntry(ReplicaEntry& sendList, int id, int kind) {
    for (ReplicaEntry* e = sendList.nextEntry(); e; e = e->nextEntry())
        if (e->id == id && e->kind == kind) return e;
    return nullptr;
}

}  // namespace

TableFileResult readReplicaTableFile(const char* path, ReplicaTable& table, ReplicaEntry& sendList,
                                     const qvNode* viewerSpace) {
    TableFileResult result;
    if (!path) return result;
    std::FILE* file = platform::openFile(path, "rb");
    if (!file) return result;
    result = readReplicaTableFile(file, table, sendList, viewerSpace);
    std::fclose(file);
    return result;
}

TableFileResult readReplicaTableFile(std::FILE* file, ReplicaTable& table, ReplicaEntry& sendList,
                                     const qvNode* viewerSpace) {
    TableFileResult result;
    if (!file) return result;
    result.opened = true;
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
        if (id < 0 || id > INT32_MAX) {
            net::netWarning("Replication table file: negative or oversized id refused", id);
            continue;
        }
        qvNode* node = findNodeIn(nullptr, tokens[2].c_str());
        if (tokens.size() >= 4) {
            if (tokens[3] != "SEND") continue;
            if (ReplicaEntry* e = sentEntry(sendList, static_cast<int>(id), kind))
                e->target = node;
            else
                sendList.linkNew(static_cast<int>(id), kind, node);
            continue;
        }
        ReplicaEntry* e = table.find(static_cast<int>(id));
        if (e && e->kind == kind)
            e->target = node;
        else
            table.add(static_cast<int>(id), kind, node);
        if (node && node == viewerSpace) result.viewerSpaceReplicated = true;
    }
    return result;
}
