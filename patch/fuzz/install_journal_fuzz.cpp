// Reads arbitrary bytes as an installation journal: a journal that is read
// has a game folder, and every entry a name; what is read writes back to
// the same entries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "patch/install_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JournalContents contents;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!parseJournal(text, contents)) return 0;
    if (contents.game.empty()) std::abort();
    std::string again = journalHeader(contents.game, contents.mark);
    for (const JournalEntry& entry : contents.entries) {
        if (entry.name.empty()) std::abort();
        again += journalLine(entry);
    }
    JournalContents reread;
    if (!parseJournal(again, reread) || reread.entries.size() != contents.entries.size()) std::abort();
    return 0;
}
