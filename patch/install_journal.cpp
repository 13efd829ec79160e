// The installation journal.
#include "patch/install_journal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

#include "patch/copy_list.h"
#include "platform/fs.h"

namespace {

namespace stdfs = std::filesystem;

// Writes down each change to the game folder before it is made, so that an installation cut short
// can be undone from the disk alone. Beginning one puts a mark with a random number into the game
// folder and a journal repeating that number into the patch folder; old files are then kept before
// they are touched. Committing deletes the journal, rolling back undoes its entries newest first.
// At the next start a plan is made without changing anything, comparing journal and mark, and then
// carried out with the same undo steps. Deleting the journal file is what ends an installation
// either way.
constexpr std::string_view kHeaderTag = "rovanfix-journal 2";
constexpr std::string_view kGameTag = "game ";
constexpr std::string_view kMarkTag = "mark ";
constexpr std::string_view kMarkHeaderTag = "rovanfix-mark 1";
constexpr std::string_view kPatchTag = "patch ";
// The mark's number: 128 bits, 32 hexadecimal digits.
constexpr std::size_t kMarkDigits = 32;
// Kept copies are numbered from 1; a journal naming more is no journal.
constexpr uint64_t kMaxKeptNumber = uint64_t(1) << 40;

// These words are the journal's format: parseEntry compares with the same four, so a change here
// must be made there too, and older journals would no longer be read.
const char* kindName(JournalKind kind) {
    switch (kind) {
        case JournalKind::Folder:
            return "folder";
        case JournalKind::NewFile:
            return "new";
        case JournalKind::Replaced:
            return "replaced";
        case JournalKind::Appended:
            return "appended";
    }
    return "";
}

// A journal line is split at spaces and ends at a line feed, so neither may stand in a name as it
// is. "Save 1.dat" becomes "Save%201.dat", and '%' itself becomes "%25" so that unescapeName can
// turn it back.
std::string escapeName(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up are kept as they are; as negative values they would
    // pass the `< 0x21` test and give a wrong index into kHex.
    for (unsigned char c : name) {
        if (c < 0x21 || c == '%' || c == 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Only capital letters count, as escapeName and drawMarkNumber write them; 'a' gives -1 and the
// text holding it is refused.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool unescapeName(std::string_view text, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name += text[i];
            continue;
        }
        // Two digits must follow the '%': "%2" at the end of a name is refused, while "%20" gives
        // 2 * 16 + 0 = 32, a space.
        if (i + 2 >= text.size()) return false;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An empty name would make an entry point at the game folder itself, so it counts as
    // unreadable.
    return !name.empty();
}

bool parseNumber(std::string_view text, uint64_t& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be digits: "12x" stops before its end, and a sign, a leading space or
    // a value beyond 64 bits fails as well.
    return error == std::errc() && end == text.data() + text.size();
}

// Reads what journalLine writes: a kind, an escaped name and, for some kinds, a number, as in
// "replaced sub/b.dat 3". A second space inside the number's part makes parseNumber fail, so extra
// fields are refused.
bool parseEntry(std::string_view line, JournalEntry& entry) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view kind = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    std::string_view number;
    const std::size_t second = rest.find(' ');
    if (second != std::string_view::npos) {
        number = rest.substr(second + 1);
        rest = rest.substr(0, second);
    }
    if (!unescapeName(rest, entry.name)) return false;
    if (kind == "folder" || kind == "new") {
        entry.kind = kind == "folder" ? JournalKind::Folder : JournalKind::NewFile;
        // These two kinds carry no number; "new a.dat 4" is refused.
        return second == std::string_view::npos;
    }
    if (kind == "replaced") {
        entry.kind = JournalKind::Replaced;
        return parseNumber(number, entry.number) && entry.number > 0 && entry.number < kMaxKeptNumber;
    }
    if (kind == "appended") {
        entry.kind = JournalKind::Appended;
        // A '-' says there was no file before the append, which differs from 0, an empty file.
        // Undoing removes the file in the first case and cuts it to nothing in the second.
        entry.existed = number != "-";
        entry.number = 0;
        return !entry.existed || parseNumber(number, entry.number);
    }
    return false;
}

std::string keptCopy(const std::string& folder, uint64_t number) {
    return folder + "/" + std::to_string(number);
}

// Reads the errno of the removal passed in, so nothing may come between that call and this one.
// Taking a missing file as removed is what lets an undo be repeated after it was cut short.
bool removedOrAbsent(bool removed) {
    return removed || errno == ENOENT;
}

// Puts the kept copy back over `target`: renamed when it lies on the same
// disk, copied by way of the target's temporary name when not.
bool putBack(const std::string& kept, const std::string& target) {
    if (platform::renameFile(kept, target)) return true;
    if (errno != EXDEV) return false;
    // Copying straight over the target could leave half a file if it were cut short. The copy is
    // finished under the temporary name first and renamed after, and the kept copy is let go only
    // when the target is in place.
    const std::string temporary = target + kNewFileSuffix;
    platform::removeFile(temporary);
    if (!platform::copyFileOrLink(kept, temporary) || !platform::renameFile(temporary, target)) {
        const int error = errno;
        platform::removeFile(temporary);
        errno = error;
        return false;
    }
    return removedOrAbsent(platform::removeFile(kept));
}

// Undoes one entry; doing it again does no harm. False when it could not be
// undone.
bool undoEntry(const JournalEntry& entry, const std::string& game, const std::string& folder) {
    const std::string path = game + "/" + entry.name;
    switch (entry.kind) {
        case JournalKind::Folder:
            // A folder something else has put files into since stays.
            return platform::removeEmptyFolder(path) || errno == ENOENT || errno == ENOTEMPTY ||
                   errno == EEXIST;
        case JournalKind::NewFile:
            // A copy cut short may have left only the temporary file, or neither of the two, so
            // each is removed on its own and may be absent.
            return removedOrAbsent(platform::removeFile(path + kNewFileSuffix)) &&
                   removedOrAbsent(platform::removeFile(path));
        case JournalKind::Replaced: {
            if (!removedOrAbsent(platform::removeFile(path + kNewFileSuffix))) return false;
            const std::string kept = keptCopy(folder, entry.number);
            // A ".part" is a copy that was never finished and is not used to restore anything, so
            // failing to remove it does not matter here.
            platform::removeFile(kept + ".part");
            // No kept copy: it was never made, so the target was never
            // touched, or it was put back already.
            if (!platform::entryExists(kept)) return true;
            return putBack(kept, path);
        }
        case JournalKind::Appended:
            if (!entry.existed) return removedOrAbsent(platform::removeFile(path));
            // Cutting back to the noted size drops what was appended, whether all of it, a part or
            // nothing had been written.
            return platform::truncateFile(path, entry.number) || errno == ENOENT;
    }
    return false;
}

bool undoAll(const std::vector<JournalEntry>& entries, const std::string& game, const std::string& folder) {
    bool whole = true;
    // Newest first: a file replaced twice gets its first old copy last.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // One failure does not stop the rest, so as much as possible is put back. The false result
        // makes the callers keep the journal for another try.
        if (!undoEntry(*it, game, folder)) whole = false;
    }
    return whole;
}

// Removes the journal, then what is left in its folder (old copies no one
// needs any more), then the folder.
bool removeJournal(const std::string& folder) {
    const std::string journal = folder + "/" + kJournalFile;
    // The journal must go before the kept copies. Were the copies removed first and the work cut
    // short, the next start would find entries without copies, take the files for untouched and
    // leave the new ones in place.
    if (!removedOrAbsent(platform::removeFile(journal))) return false;
    platform::syncFolder(folder);
    std::error_code ec;
    // Errors are passed over: with the journal gone, anything left is found by planRecovery as a
    // leftover, or cleared by the next begin.
    stdfs::remove_all(platform::resolvePath(folder), ec);
    platform::noteFileSystemChange();
    return true;
}

// The start of `whole`, or `whole` and more when `part` is longer.
bool agreesWith(std::string_view part, std::string_view whole) {
    // Compares the shorter length only: "gam" agrees with "game ", and so does "game /g", while
    // "gone" does not. An empty part agrees with anything.
    const std::size_t n = std::min(part.size(), whole.size());
    return part.substr(0, n) == whole.substr(0, n);
}

// A journal whose header was being written when the installer stopped:
// nothing was changed yet.
bool onlyHeaderBegun(std::string_view text) {
    std::string_view lines[3];
    std::size_t whole = 0;  // lines with their line end
    for (std::string_view& line : lines) {
        const std::size_t end = text.find('\n');
        line = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
            break;
        }
        text.remove_prefix(end + 1);
        ++whole;
    }
    // Three finished lines are a full header, after which changes may have been made, so this is
    // no longer a mere beginning.
    if (whole == 3 || !text.empty()) return false;
    // A finished first line must match exactly, an unfinished one only as far as it goes. An empty
    // journal passes, and so does one ending in "gam" on its second line.
    if (whole >= 1 ? lines[0] != kHeaderTag : !agreesWith(lines[0], kHeaderTag)) return false;
    if (!agreesWith(lines[1], kGameTag)) return false;
    const std::string_view mark = lines[2];
    if (mark.size() > kMarkTag.size() + kMarkDigits || !agreesWith(mark, kMarkTag)) return false;
    // Past the tag there may be fewer than 32 digits, but what is there must be digits: "mark 0A"
    // passes, "mark 0x" does not.
    return mark.size() <= kMarkTag.size() ||
           std::all_of(mark.begin() + kMarkTag.size(), mark.end(), [](char c) { return hexDigit(c) >= 0; });
}

std::string journalFolderOf(const std::string& patchFolder) {
    return patchFolder + "/" + kJournalFolder;
}

std::string markPathOf(const std::string& gameFolder) {
    return gameFolder + "/" + kJournalMarkFile;
}

bool isMarkNumber(std::string_view text) {
    return text.size() == kMarkDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return hexDigit(c) >= 0; });
}

// A number no patch can know before the installation begins.
std::string drawMarkNumber() {
    static const char kHex[] = "0123456789ABCDEF";
    std::random_device device;
    std::string out;
    while (out.size() < kMarkDigits) {
        const uint32_t word = device();
        // Takes four bits at a time, lowest first, so a word of 0x1A begins with "A1". Each 32-bit
        // word gives eight digits, and four words fill the number.
        for (int shift = 0; shift < 32 && out.size() < kMarkDigits; shift += 4)
            out += kHex[(word >> shift) & 15];
    }
    return out;
}

// What the mark file says. It ties a game folder to one journal: planRecovery wants both the patch
// folder and the number to fit before it undoes anything.
struct GameMark {
    std::string patch;  // the patch folder whose journal it marks, absolute
    std::string number;
};

// The game folder's mark, when there is a whole one.
std::optional<GameMark> readMark(const std::string& gameFolder) {
    const std::string path = markPathOf(gameFolder);
    // A mark is a few hundred bytes; a link or anything larger is none.
    if (platform::isSymbolicLink(path)) return std::nullopt;
    const std::optional<uint64_t> size = platform::fileSize(path);
    if (!size || *size > 3 * 16384) return std::nullopt;
    const std::optional<std::vector<uint8_t>> bytes = platform::readFile(path);
    if (!bytes) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::string_view lines[3];
    for (std::string_view& line : lines) {
        const std::size_t end = text.find('\n');
        // Each of the three lines needs its line end, so a mark whose writing was cut short reads
        // as no mark at all.
        if (end == std::string_view::npos) return std::nullopt;
        line = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    GameMark mark;
    // The text must end with the third line; anything after it makes the file no mark.
    if (lines[0] != kMarkHeaderTag || !text.empty()) return std::nullopt;
    if (lines[1].substr(0, kPatchTag.size()) != kPatchTag ||
        !unescapeName(lines[1].substr(kPatchTag.size()), mark.patch))
        return std::nullopt;
    if (lines[2].substr(0, kMarkTag.size()) != kMarkTag) return std::nullopt;
    mark.number = std::string(lines[2].substr(kMarkTag.size()));
    if (!isMarkNumber(mark.number)) return std::nullopt;
    return mark;
}

// Lets go of the mark once its journal is gone.
void removeMark(const std::string& markPath) {
    // To be called after the journal's removal, not before: a journal left without its mark would
    // be taken for Foreign at the next start and never be undone.
    platform::removeFile(markPath);
    platform::syncFolder(stdfs::path(markPath).parent_path().string());
}

bool samePlace(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Links and ".." are resolved as far as the path exists, so two spellings of one folder
    // compare equal. A path that cannot be resolved counts as a different place.
    const stdfs::path first = stdfs::weakly_canonical(stdfs::absolute(platform::resolvePath(a), ec), ec);
    if (ec) return false;
    const stdfs::path second = stdfs::weakly_canonical(stdfs::absolute(platform::resolvePath(b), ec), ec);
    if (ec) return false;
    // Names compare without regard to case, as the layer finds them.
    std::string x = first.generic_string(), y = second.generic_string();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

}  // namespace

// Exactly three lines, which parseJournal expects in this order before any entry. The folder is
// escaped like any name, as it may hold spaces.
std::string journalHeader(const std::string& gameFolder, const std::string& mark) {
    return std::string(kHeaderTag) + "\n" + std::string(kGameTag) + escapeName(gameFolder) + "\n" +
           std::string(kMarkTag) + mark + "\n";
}

std::string journalMarkText(const std::string& patchFolder, const std::string& mark) {
    return std::string(kMarkHeaderTag) + "\n" + std::string(kPatchTag) + escapeName(patchFolder) + "\n" +
           std::string(kMarkTag) + mark + "\n";
}

// Gives for example "folder sub", "replaced sub/b.dat 3", "appended a.log 120" or, where there was
// no file, "appended a.log -". parseEntry must be able to read each form back.
std::string journalLine(const JournalEntry& entry) {
    std::string line = std::string(kindName(entry.kind)) + " " + escapeName(entry.name);
    // Appended a piece at a time: GCC warns of an impossible overlap in
    // `" " + std::string&&` once inlined.
    if (entry.kind == JournalKind::Replaced || (entry.kind == JournalKind::Appended && entry.existed)) {
        line += ' ';
        line += std::to_string(entry.number);
    } else if (entry.kind == JournalKind::Appended) {
        line += " -";
    }
    line += '\n';
    return line;
}

// False means the text is not to be followed at all: a single bad line spoils the whole journal,
// so no part of a damaged one is acted on. `contents` may then be partly filled.
bool parseJournal(std::string_view text, JournalContents& contents) {
    contents = JournalContents();
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // An entry is written before its change is made, so a last line without its line end
        // belongs to a change that had not started and can be dropped.
        if (end == std::string_view::npos) break;  // unfinished: nothing of it began
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != kHeaderTag) return false;
        } else if (lineNumber == 2) {
            if (line.substr(0, kGameTag.size()) != kGameTag) return false;
            if (!unescapeName(line.substr(kGameTag.size()), contents.game)) return false;
        } else if (lineNumber == 3) {
            if (line.substr(0, kMarkTag.size()) != kMarkTag) return false;
            contents.mark = std::string(line.substr(kMarkTag.size()));
            if (!isMarkNumber(contents.mark)) return false;
        } else {
            JournalEntry entry;
            if (!parseEntry(line, entry)) return false;
            contents.entries.push_back(std::move(entry));
        }
    }
    // Fewer than three finished lines is an incomplete header, which planRecovery then looks at
    // with onlyHeaderBegun.
    return lineNumber >= 3;
}

// `mark` is the path of the mark file here, not its number; the number is needed only while begin
// writes the mark and the header.
InstallJournal::InstallJournal(std::string folder, std::string game, std::string mark)
    : folder_(std::move(folder)), game_(std::move(game)), mark_(std::move(mark)) {}

// Neither commits nor rolls back. A journal destroyed before either leaves its file and kept
// copies on disk, where the next start finds them.
InstallJournal::~InstallJournal() = default;

std::unique_ptr<InstallJournal> InstallJournal::begin(const std::string& patchFolder,
                                                      const std::string& gameFolder) {
    const std::string folder = journalFolderOf(patchFolder);
    // An existing journal still needs its kept copies, and the clearing further down would delete
    // them. It has to be recovered first.
    if (platform::entryExists(folder + "/" + kJournalFile)) {
        errno = EEXIST;
        return nullptr;
    }
    const std::string game = platform::absolutePath(gameFolder);
    const std::string patch = platform::absolutePath(patchFolder);
    const std::string markPath = markPathOf(game);
    // The game folder marks one unfinished installation at a time: another
    // patch's, still to be undone, keeps its mark.
    if (const std::optional<GameMark> other = readMark(game);
        other && !samePlace(other->patch, patch) &&
        platform::entryExists(journalFolderOf(other->patch) + "/" + kJournalFile)) {
        errno = EEXIST;
        return nullptr;
    }
    // Old copies a cut-short commit left: no journal needs them.
    std::error_code ec;
    stdfs::remove_all(platform::resolvePath(folder), ec);
    if (!platform::makeDirectory(folder)) return nullptr;
    // The mark reaches the disk before the journal that repeats its number.
    const std::string number = drawMarkNumber();
    const std::string markText = journalMarkText(patch, number);
    // readMark takes no link for a mark, so one standing in this place is removed and a plain file
    // written instead.
    if (platform::isSymbolicLink(markPath) && !platform::removeFile(markPath)) return nullptr;
    if (!platform::writeFile(markPath, markText.data(), markText.size()) || !platform::syncFolder(game)) {
        const int error = errno;
        removeJournal(folder);
        errno = error;
        return nullptr;
    }
    std::unique_ptr<InstallJournal> journal(
        new InstallJournal(folder, game, platform::resolvePath(markPath)));
    // The header must be on disk before the journal is handed out, as entries mean nothing without
    // it. On failure the folder goes first and the mark after it, and the caller gets the errno of
    // the first error, not of the cleaning up.
    if (!journal->file_.create(folder + "/" + kJournalFile) ||
        !journal->file_.append(journalHeader(journal->game_, number)) || !platform::syncFolder(folder)) {
        const int error = errno;
        removeJournal(folder);
        removeMark(journal->mark_);
        errno = error;
        return nullptr;
    }
    return journal;
}

// CopyThread asks this for each target. A patch file put over the mark or into the journal's
// folder would destroy what a recovery reads, so such places are refused whatever their spelling.
bool reservedForInstaller(const std::string& patchFolder, const std::string& gameFolder,
                          const std::string& path) {
    return samePlace(path, markPathOf(gameFolder)) ||
           platform::pathLeadsInside(path, journalFolderOf(patchFolder), false);
}

bool InstallJournal::relativeName(const std::string& path, std::string& name) const {
    // Both paths are absolute, so this is plain text work: below "/g", "/g/sub/a.dat" gives
    // "sub/a.dat", while "/h/a.dat" gives "../h/a.dat" and is refused. The game folder itself
    // gives "." and is refused too.
    const stdfs::path relative = stdfs::path(platform::absolutePath(path)).lexically_relative(game_);
    name = relative.generic_string();
    if (name.empty() || name == "." || !staysInsideFolder(name)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

bool InstallJournal::write(const JournalEntry& entry) {
    // After a commit or rollback no entry could be undone any more, so new changes are turned
    // away.
    if (done_) {
        errno = EINVAL;
        return false;
    }
    if (!file_.append(journalLine(entry))) return false;
    // Only entries that reached the file are listed, so rollBack and a recovery from disk work on
    // the same changes in the same order.
    entries_.push_back(entry);
    return true;
}

bool InstallJournal::makeFolders(const std::string& path, bool& created) {
    created = false;
    std::string name;
    if (!relativeName(path, name)) return false;
    std::string partial;
    // Goes down one folder at a time, so each new one gets its own entry. For "a/b/c" with only
    // "a" there, "a/b" and then "a/b/c" are written; undone in reverse, the inner folder is gone
    // before the outer one is removed.
    for (const stdfs::path& part : stdfs::path(name)) {
        partial = partial.empty() ? part.string() : partial + "/" + part.string();
        const std::string folder = game_ + "/" + partial;
        if (platform::entryExists(folder)) {
            if (!platform::isDirectory(folder)) {
                errno = ENOTDIR;
                return false;
            }
            continue;
        }
        // Written before the folder is made. If making it then fails, the entry does no harm,
        // since undoing a folder that is not there counts as done.
        if (!write({JournalKind::Folder, partial})) return false;
        if (!platform::makeDirectory(folder)) return false;
        created = true;
    }
    return true;
}

bool InstallJournal::putFile(
    const std::string& target,
    const std::function<bool(const std::string& target, const std::string& temporary)>& writeFile) {
    JournalEntry entry;
    if (!relativeName(target, entry.name)) return false;
    const std::string path = game_ + "/" + entry.name;
    const bool existed = platform::entryExists(path);
    // A real folder cannot be replaced by a file. A link to a folder can, as it is the link that
    // is kept and replaced.
    if (existed && platform::isDirectory(path) && !platform::isSymbolicLink(path)) {
        errno = EISDIR;
        return false;
    }
    entry.kind = existed ? JournalKind::Replaced : JournalKind::NewFile;
    // A number is used once, so a file replaced twice has two kept copies and the older one is not
    // overwritten.
    if (existed) entry.number = nextNumber_++;
    if (!write(entry)) return false;
    if (existed) {
        // A second name for the old file costs nothing on the same disk;
        // across disks it is copied, written whole before it counts.
        const std::string kept = keptCopy(folder_, entry.number);
        // The second name shares its bytes with the old file, so writeFile must build the new file
        // under the temporary name and rename it. Writing into the old file in place would change
        // the kept copy as well.
        if (!platform::linkFile(path, kept)) {
            const std::string part = kept + ".part";
            if (!platform::copyFileOrLink(path, part) || !platform::renameFile(part, kept)) {
                const int error = errno;
                platform::removeFile(part);
                errno = error;
                return false;
            }
        }
    }
    const std::string temporary = path + kNewFileSuffix;
    // On failure only the temporary file is removed here. The entry and the kept copy stay, and it
    // is for the caller to roll back.
    if (!writeFile(path, temporary)) {
        const int error = errno;
        platform::removeFile(temporary);
        errno = error;
        return false;
    }
    return true;
}

// Call this before the first byte is appended. The size noted now is where an undo cuts the file,
// so no copy of the old content is needed.
bool InstallJournal::noteAppend(const std::string& path) {
    JournalEntry entry;
    entry.kind = JournalKind::Appended;
    if (!relativeName(path, entry.name)) return false;
    const std::optional<uint64_t> size = platform::fileSize(game_ + "/" + entry.name);
    entry.existed = size.has_value();
    entry.number = size.value_or(0);
    return write(entry);
}

// For a file about to be written in place. It is always copied, not given a second name as in
// putFile, because a shared file would take on the new bytes too.
bool InstallJournal::noteOverwrite(const std::string& path) {
    JournalEntry entry;
    if (!relativeName(path, entry.name)) return false;
    const std::string target = game_ + "/" + entry.name;
    const bool existed = platform::entryExists(target);
    if (existed && platform::isDirectory(target)) {
        errno = EISDIR;
        return false;
    }
    entry.kind = existed ? JournalKind::Replaced : JournalKind::NewFile;
    if (existed) entry.number = nextNumber_++;
    if (!write(entry)) return false;
    if (!existed) return true;
    const std::string kept = keptCopy(folder_, entry.number);
    const std::string part = kept + ".part";
    // Finished as ".part" and then renamed, so a copy standing under its plain number is complete.
    // undoEntry relies on that when it finds one.
    if (!platform::copyFileOrLink(target, part) || !platform::renameFile(part, kept)) {
        const int error = errno;
        platform::removeFile(part);
        errno = error;
        return false;
    }
    return true;
}

bool InstallJournal::commit() {
    if (done_) return false;
    // The new files reach the disk before the old ones are let go.
    platform::flushFileSystem(game_);
    file_.close();
    // removeJournal fails only while the journal file itself is still there, with the kept copies
    // untouched. done_ then stays false, and rollBack can still undo everything.
    done_ = removeJournal(folder_);
    if (done_) removeMark(mark_);
    return done_;
}

bool InstallJournal::rollBack() {
    if (done_) return false;
    file_.close();
    // Set before the undoing, so nothing more can be written and a second call returns false. If
    // undoing fails, journal and kept copies stay on disk for the next start to try again.
    done_ = true;
    if (!undoAll(entries_, game_, folder_)) return false;
    // The restored files must reach the disk before the journal and the old copies go, or a power
    // cut could lose both.
    platform::flushFileSystem(game_);
    if (!removeJournal(folder_)) return false;
    removeMark(mark_);
    return true;
}

// Only reads, so the result can be shown before anything is done. The tests run from the outside
// in: is there a journal, can it be read, is it for this game, does the mark fit, and do all its
// names stay inside. The first that fails settles the state.
RecoveryPlan planRecovery(const std::string& patchFolder, const std::string& gameFolder) {
    RecoveryPlan plan;
    plan.folder = journalFolderOf(patchFolder);
    if (!platform::entryExists(plan.folder)) return plan;
    const std::string journal = plan.folder + "/" + kJournalFile;
    if (!platform::entryExists(journal)) {
        plan.leftover = true;  // a commit cut short: only old copies are left
        return plan;
    }
    // Without a game folder no mark is looked for, and a readable journal ends as OtherGame.
    plan.game = gameFolder.empty() ? std::string() : platform::absolutePath(gameFolder);
    // The mark names the patch folder whose journal the installer wrote
    // last for this game; no mark, no journal of this installer's.
    const std::optional<GameMark> mark = plan.game.empty() ? std::nullopt : readMark(plan.game);
    const bool markedHere = mark && samePlace(mark->patch, platform::absolutePath(patchFolder));
    // A journal holds a line for each change of one installation: one far
    // larger than any is unreadable, and is not taken into memory.
    std::vector<uint8_t> bytes;
    if (platform::isSymbolicLink(journal) ||
        platform::readFileWithin(journal, kMaxJournalBytes, bytes) != platform::WholeFileRead::Read) {
        plan.state = Recovery::Unreadable;
        return plan;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!parseJournal(text, plan.contents)) {
        // The header is written after the mark, so a begun header with the mark naming this patch
        // folder is an installation stopped in begin. It only needs clearing away.
        if (onlyHeaderBegun(text) && markedHere) {
            plan.leftover = true;  // nothing was changed yet
            plan.ownMark = true;
            return plan;
        }
        plan.state = markedHere ? Recovery::Unreadable : Recovery::Foreign;
        return plan;
    }
    if (plan.game.empty() || platform::absolutePath(plan.contents.game) != plan.game) {
        plan.state = Recovery::OtherGame;
        return plan;
    }
    // The patch folder alone is not enough: a journal from another installation in the same place
    // carries a different number and is not followed.
    if (!markedHere || mark->number != plan.contents.mark) {
        plan.state = Recovery::Foreign;
        return plan;
    }
    plan.ownMark = true;
    // Even a journal of this installer's is followed only inside the game
    // folder.
    for (const JournalEntry& entry : plan.contents.entries) {
        // One entry leading outside makes the whole journal unreadable, before any has been
        // undone. A name with a backslash is refused as well.
        if (!staysInsideFolder(entry.name) || entry.name.find('\\') != std::string::npos ||
            !platform::pathLeadsInside(plan.game + "/" + entry.name, plan.game, false)) {
            plan.state = Recovery::Unreadable;
            return plan;
        }
    }
    plan.state = Recovery::Pending;
    return plan;
}

std::string describeRecovery(const RecoveryPlan& plan, std::size_t lineLimit) {
    std::string out;
    std::size_t shown = 0;
    const std::vector<JournalEntry>& entries = plan.contents.entries;
    // Listed newest first, the order in which undoAll works.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // With a limit of 2 and five entries, two are shown, followed by "... and 3 more". Exactly
        // as many entries as the limit get no such line.
        if (shown == lineLimit) {
            out += "... and " + std::to_string(entries.size() - shown) + " more\n";
            break;
        }
        ++shown;
        // Appended a piece at a time: GCC 12's release build warns falsely
        // of `"literal" + std::string&&`.
        std::string name = "\"";
        name += platform::toNativeSeparators(it->name);
        name += '"';
        switch (it->kind) {
            case JournalKind::Folder:
                out += "remove the new folder " + name + " (when empty)\n";
                break;
            case JournalKind::NewFile:
                out += "remove the new file " + name + "\n";
                break;
            case JournalKind::Replaced:
                out += "put back the old " + name + "\n";
                break;
            case JournalKind::Appended:
                out += it->existed ? "cut " + name + " back to " + std::to_string(it->number) + " bytes\n"
                                   : "remove the new file " + name + "\n";
                break;
        }
    }
    return out;
}

Recovery carryOutRecovery(const RecoveryPlan& plan) {
    if (plan.leftover) {
        removeJournal(plan.folder);
        // ownMark is set only where the mark was found to name this patch folder. Otherwise a mark
        // in the game folder may belong to another patch's journal and is left alone.
        if (plan.ownMark) removeMark(markPathOf(plan.game));
        return Recovery::None;
    }
    if (plan.state != Recovery::Pending) return plan.state;
    // NotRestored leaves journal, mark and kept copies where they are. As undoing an entry twice
    // does no harm, the next start can go through the whole list again.
    if (!undoAll(plan.contents.entries, plan.game, plan.folder)) return Recovery::NotRestored;
    platform::flushFileSystem(plan.game);
    if (!removeJournal(plan.folder)) return Recovery::NotRestored;
    removeMark(markPathOf(plan.game));
    return Recovery::Restored;
}

// For callers that do not need to show the plan first; it looks and acts in one go.
Recovery recoverInstallation(const std::string& patchFolder, const std::string& gameFolder) {
    return carryOutRecovery(planRecovery(patchFolder, gameFolder));
}
