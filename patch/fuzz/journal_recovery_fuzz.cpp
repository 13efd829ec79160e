// The installer's start on a patch folder holding arbitrary bytes as its
// journal, against a game folder with a driver's profile, a linked folder
// and a linked file that lead outside it. Whatever the journal says:
// - nothing outside the game and patch folders changes, and nothing is
//   made beside them;
// - the game folder changes only when the recovery is one of this
//   installer's (the game folder's mark names the patch folder with the
//   journal's number), and then only by undoing entries inside it;
// - a journal that is not followed leaves the patch folder as it was.
//
// The first byte chooses the surroundings: bit 0 leaves the game folder's
// mark for the patch folder (with the journal's own number when it has
// one), bit 1 leaves kept copies 1 to 3 in the journal's folder, bit 2 makes
// the mark name another patch folder. The rest is the journal, where
// "@GAME@" stands for the game folder and "@MARK@" for a mark's number.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "patch/install_journal.h"
#include "platform/fs.h"
#include "testkit/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;

constexpr const char* kNumber = "0123456789ABCDEF0123456789ABCDEF";

std::string replaceAll(std::string text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Every entry below `folder`, links not followed, with its kind and bytes.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = stdfs::recursive_directory_iterator(folder, ec);
         !ec && it != stdfs::recursive_directory_iterator(); it.increment(ec)) {
        const stdfs::path& path = it->path();
        const std::string name = stdfs::relative(path, folder, ec).generic_string();
        const auto status = stdfs::symlink_status(path, ec);
        if (stdfs::is_symlink(status)) {
            entries[name] = "link " + stdfs::read_symlink(path, ec).string();
        } else if (stdfs::is_directory(status)) {
            entries[name] = "folder";
        } else {
            const auto bytes = platform::readFile(path.string());
            entries[name] = "file " + (bytes ? std::string(bytes->begin(), bytes->end()) : "?");
        }
    }
    return entries;
}

void write(const std::string& path, const std::string& text) {
    std::error_code ec;
    stdfs::create_directories(stdfs::path(path).parent_path(), ec);
    if (!platform::writeFile(path, text.data(), text.size())) std::abort();
}

// The folders live on the memory disk where there is one: a recovery
// flushes the disk, which on a real one costs more than all the rest.
const testkit::TempDir& fuzzRoot() {
    static const bool inMemory = platform::isDirectory("/dev/shm") && setenv("TMPDIR", "/dev/shm", 1) == 0;
    static const testkit::TempDir root;
    (void)inMemory;
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const testkit::TempDir& root = fuzzRoot();
    const std::string game = root.file("game");
    const std::string patch = root.file("patch");
    const std::string outside = root.file("outside");
    std::error_code ec;
    stdfs::remove_all(game, ec);
    stdfs::remove_all(patch, ec);
    stdfs::remove_all(outside, ec);

    write(outside + "/victim.txt", "victim");
    write(game + "/Driver.pl1", "three saved games");
    write(game + "/ksdnfo.scq", "((name \"Quorrel 2\"))");
    write(game + "/sub/b.dat", "b");
    stdfs::create_directory_symlink(outside, game + "/out", ec);
    stdfs::create_symlink(outside + "/victim.txt", game + "/out.txt", ec);

    const uint8_t flags = data[0];
    const std::string folder = patch + "/" + kJournalFolder;
    std::string journal(reinterpret_cast<const char*>(data) + 1, size - 1);
    journal = replaceAll(replaceAll(journal, "@GAME@", game), "@MARK@", kNumber);
    write(folder + "/" + kJournalFile, journal);
    if (flags & 2) {
        for (const char* kept : {"1", "2", "3"}) write(folder + "/" + kept, std::string("kept ") + kept);
    }
    if (flags & 1) {
        JournalContents contents;
        const bool read = parseJournal(journal, contents) && !contents.mark.empty();
        const std::string marked = flags & 4 ? root.file("other-patch") : patch;
        write(game + "/" + kJournalMarkFile,
              journalMarkText(platform::absolutePath(marked), read ? contents.mark : kNumber));
    }

    const auto gameBefore = snapshot(game);
    const auto patchBefore = snapshot(patch);
    const auto outsideBefore = snapshot(outside);
    const RecoveryPlan plan = planRecovery(patch, game);
    // Looking changes nothing.
    if (snapshot(game) != gameBefore || snapshot(patch) != patchBefore) std::abort();
    const std::string told = describeRecovery(plan);
    if (plan.state == Recovery::Pending && !plan.contents.entries.empty() && told.empty()) std::abort();
    const Recovery outcome = carryOutRecovery(plan);

    if (snapshot(outside) != outsideBefore) std::abort();
    for (const auto& entry : stdfs::directory_iterator(root.path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name != "game" && name != "patch" && name != "outside") std::abort();
    }
    const bool followed = plan.state == Recovery::Pending || plan.leftover;
    if (!followed) {
        if (outcome != plan.state) std::abort();
        if (snapshot(game) != gameBefore || snapshot(patch) != patchBefore) std::abort();
    }
    // Only this installer's mark lets a journal change the game folder.
    if (plan.state == Recovery::Pending && !(flags & 1)) std::abort();
    return 0;
}
