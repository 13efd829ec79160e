// Reading the copy list and counting its space.
#include "patch/copy_list.h"

#include <cerrno>
#include <optional>

#include "patch/install_journal.h"
#include "patch/installer_fatal.h"
#include "platform/fs.h"

namespace {

// Reads the patch's copy list, refuses entries that lead out of the patch or game folder, and adds
// up the disk space the copy needs. loadCopyList reads the file within a size limit and passes the
// text to parseCopyList; both report trouble as a result. readCopyList turns such a result into a
// fatal error, so its caller gets a complete list or does not continue. computeRequiredSpace then
// checks each entry against the folders on disk before counting it.
bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isTrailingBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

[[noreturn]] void refuseLine(const std::string& line) {
    // No system call failed here, so errno is set by hand; otherwise it would hold an unrelated
    // older value.
    errno = EINVAL;
    installerFatalError(kFatalListLineRefused, 4, "Refused line of the copy list\n", line.c_str(), "");
}

[[noreturn]] void refuseLargeList(const std::string& path) {
    errno = EFBIG;
    installerFatalError(kFatalListLineRefused, 4, "Copy list too large to be a copy list\n", path.c_str(),
                        "");
}

}  // namespace

double roundedMB(uint64_t bytes) {
    // Rounds up to whole clusters: one byte more than a cluster counts as two, and an empty file
    // as none. Adding the remainder test after the division avoids the overflow that adding to
    // `bytes` first could cause.
    const uint64_t clusters = bytes / kClusterBytes + (bytes % kClusterBytes != 0);
    return static_cast<double>(clusters) * kFolderMB;
}

// Only trailing blanks are cut. A leading blank stays part of the name, so a semicolon after one
// does not start a comment. False means a blank line, and `line` is then left as it was.
bool parseListLine(std::string_view raw, ListLine& line) {
    while (!raw.empty() && isTrailingBlank(raw.back())) raw.remove_suffix(1);
    if (raw.empty()) return false;
    line.comment = raw.front() == ';';
    line.folder = isSeparator(raw.back());
    line.name.assign(raw);
    return true;
}

bool staysInsideFolder(std::string_view name) {
    if (name.empty()) return true;
    if (isSeparator(name.front())) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Compares whole parts between separators: a..b passes, while a/../b splits into a, .. and b
    // and is refused. With <= the empty part after a final separator is visited too, which is
    // harmless.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool parseCopyList(std::string_view text, std::vector<ListLine>& lines, std::string& refused) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a newline.
        if (end == std::string_view::npos) end = text.size();
        ListLine line;
        if (parseListLine(text.substr(start, end - start), line)) {
            // Comments are exempt from both checks, since their text is never used as a path. On a
            // refusal, `lines` keeps the entries read before it.
            if (!line.comment && (line.name.size() > kListLineLimit || !staysInsideFolder(line.name))) {
                refused = line.name;
                return false;
            }
            // This must follow the check above: a name made only of separators has already been
            // refused there, so stripping cannot leave an empty name.
            if (line.folder) {
                while (!line.name.empty() && isSeparator(line.name.back())) line.name.pop_back();
            }
            lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    return true;
}

// The target must lie inside the game folder and must also not be a path the installer keeps for
// itself.
bool leadsOutOfGameFolder(const PatchFolders& folders, const ListLine& line) {
    const std::string target = folders.gamePath(line.name);
    return !platform::pathLeadsInside(target, folders.game, line.folder) ||
           reservedForInstaller(folders.source, folders.game, target);
}

bool leadsOutOfPatchFolder(const PatchFolders& folders, const ListLine& line) {
    if (line.folder || line.comment) return false;
    const std::string source = folders.sourcePath(line.name);
    // A missing file is the copy's failure to report, not a refusal.
    if (!platform::entryExists(platform::resolvePath(source))) return false;
    return !platform::pathLeadsInside(source, folders.source, true);
}

ListResult loadCopyList(const std::string& path, std::vector<ListLine>& lines, std::string& refused) {
    std::vector<uint8_t> bytes;
    switch (platform::readFileWithin(path, kMaxCopyListBytes, bytes)) {
        case platform::WholeFileRead::Read:
            break;
        case platform::WholeFileRead::TooLarge:
            return ListResult::TooLarge;
        case platform::WholeFileRead::CannotRead:
            return ListResult::Unreadable;
    }
    if (!parseCopyList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), lines,
                       refused))
        return ListResult::Refused;
    return ListResult::Read;
}

std::vector<ListLine> readCopyList(const std::string& path, int unreadableCode) {
    std::vector<ListLine> lines;
    std::string refused;
    // The cases after Read need no break, because the fatal calls do not return.
    switch (loadCopyList(path, lines, refused)) {
        case ListResult::Read:
            break;
        case ListResult::Unreadable:
            installerFatalError(unreadableCode, 1, "Cannot open", path.c_str(), "");
        case ListResult::Refused:
            refuseLine(refused);
        case ListResult::TooLarge:
            refuseLargeList(path);
    }
    return lines;
}

RequiredSpace computeRequiredSpace(const PatchFolders& folders) {
    // Thousands of names, many of them new to the game's folders: each
    // folder is listed once.
    platform::FolderListingCache listings;
    RequiredSpace space;
    for (const ListLine& line :
         readCopyList(folders.sourcePath(kCopyListFile), kFatalListUnreadableForSpace)) {
        // The check comes before any counting, so one bad entry ends the run instead of giving a
        // total.
        if (!line.comment && (leadsOutOfGameFolder(folders, line) || leadsOutOfPatchFolder(folders, line)))
            refuseLine(line.name);
        if (line.folder) {
            // A folder is charged whether or not it already exists.
            space.requiredMB += kFolderMB;
            continue;
        }
        if (line.comment) continue;
        if (auto source = platform::findFile(folders.sourcePath(line.name))) {
            const double mb = roundedMB(source->size);
            space.requiredMB += mb;
            space.copyMB += mb;
        }
        // A file about to be replaced gives its space back. Three clusters over an old file of
        // five change requiredMB by minus two but copyMB by plus three, so requiredMB can even
        // fall below zero.
        if (auto target = platform::findFile(folders.gamePath(line.name)))
            space.requiredMB -= roundedMB(target->size);
    }
    return space;
}
