// Recording a patch in the game's log and information file.
#include "patch/patch_record.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "patch/install_journal.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "scheme/scheme_string.h"
#include "scheme/scheme_writer.h"
#include "scheme/scramble_settings.h"

namespace {

constexpr int kLogStars = 84;

// The interpreter's error callback writes to the log of the record under
// way (or to the text of a check); one record or check at a time.
std::mutex recordMutex;
std::FILE* recordLog = nullptr;
std::string* recordMessages = nullptr;
int recordErrors = 0;

int logSchemeError(int number, int severity, const char* text) {
    ++recordErrors;
    if (recordLog) {
        std::fprintf(recordLog, "SCH ERROR: %d %d %s", number, severity, text ? text : "");
        std::fflush(recordLog);
    }
    if (recordMessages) {
        *recordMessages += "SCH ERROR: " + std::to_string(number) + " " + std::to_string(severity) + " " +
                           (text ? text : "") + "\n";
    }
    return 0;
}

// The folders Scheme may write in while a record runs, and the journal its
// writes in the game folder go through.
std::string confinedPatchFolder;
std::string confinedGameFolder;
InstallJournal* confinedJournal = nullptr;

// The game folder's own name for the file a port would open: links
// followed, as the open follows them.
std::string placeInGameFolder(const char* name) {
    namespace stdfs = std::filesystem;
    std::error_code ec;
    const stdfs::path target = stdfs::weakly_canonical(stdfs::absolute(platform::resolvePath(name), ec), ec);
    if (ec) return {};
    const stdfs::path game =
        stdfs::weakly_canonical(stdfs::absolute(platform::resolvePath(confinedGameFolder), ec), ec);
    if (ec) return {};
    const std::string relative = target.lexically_relative(game).generic_string();
    if (relative.empty() || relative == "." || relative.rfind("..", 0) == 0) return {};
    return confinedJournal->gameFolder() + "/" + relative;
}

bool writeInsideFolders(const char* name) {
    auto inside = [&](const std::string& folder) {
        return !folder.empty() && platform::pathLeadsInside(name, folder, true);
    };
    const bool inGame = inside(confinedGameFolder);
    if (!inGame && !inside(confinedPatchFolder)) return false;
    // The installer's journal and mark are its own.
    if (reservedForInstaller(confinedPatchFolder, confinedGameFolder, name)) return false;
    if (!inGame || !confinedJournal) return true;
    // A write in the game folder is undone with the rest of the patch.
    const std::string place = placeInGameFolder(name);
    return !place.empty() && confinedJournal->noteOverwrite(place);
}

class ConfinedWrites {
public:
    ConfinedWrites(const PatchFolders& folders, InstallJournal* journal) {
        confinedPatchFolder = folders.source;
        confinedGameFolder = folders.game;
        confinedJournal = journal;
        previous_ = setFileWriteCheck(writeInsideFolders);
    }
    ~ConfinedWrites() {
        setFileWriteCheck(previous_);
        confinedPatchFolder.clear();
        confinedGameFolder.clear();
        confinedJournal = nullptr;
    }

private:
    FileWriteCheck previous_ = nullptr;
};

// Scrambled writing with the game's seed while a record is written; the
// settings before are put back afterwards.
class ScrambledWriting {
public:
    ScrambledWriting() : wasOn_(scrambleOnWrite()), previousSeed_(scrambleSeed()) {
        setScrambleOnWrite(true);
        setScrambleSeed(gameScrambleSeed());
    }
    ~ScrambledWriting() {
        setScrambleOnWrite(wasOn_);
        setScrambleSeed(previousSeed_);
    }

private:
    bool wasOn_;
    uint32_t previousSeed_;
};

}  // namespace

std::string patchLogStamp(const platform::LocalTime& t) {
    // Minutes and seconds with their leading zeros, as a clock shows them:
    // "19:48:1" reads as ten past.
    char text[64];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%02d:%02d: ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

namespace {

class ErrorCallback {
public:
    ErrorCallback() : previous_(setSchemeErrorCallback(logSchemeError)) {}
    ~ErrorCallback() { setSchemeErrorCallback(previous_); }

private:
    SchemeErrorCallback previous_;
};

SchemePair* asPair(const SchemeRef& ref) {
    return ref.type() == kTypePair && !ref.isImmediate() ? static_cast<SchemePair*>(ref.object()) : nullptr;
}

void writeHeader(std::FILE* log) {
    std::fputs("\n\n", log);
    for (int i = 0; i < kLogStars; ++i) std::fputc('*', log);
    std::fputs("\n\nPATCH INSTALLED ", log);
    std::fputs(patchLogStamp(platform::localTime()).c_str(), log);
    std::fflush(log);
}

// Every (description "text") entry of the patch's datum, to the log. A
// description that is not a string is an interpreter error, logged, and
// the record goes on.
void logDescriptions(const SchemeRef& patch, std::FILE* log) {
    for (const SchemePair* entry = asPair(patch); entry; entry = asPair(entry->cdr())) {
        const SchemePair* fields = asPair(entry->car());
        if (!fields || !compareNamesNoCase(fields->car(), "description")) continue;
        const SchemePair* rest = asPair(fields->cdr());
        const SchemeRef text = rest ? rest->car() : SchemeRef();
        if (text.type() != kTypeString || text.isImmediate()) {
            schemeReport2(kMsgIllegalConversion, kSeverityError,
                          text.isNull() ? "Null" : text.object()->typeName(), "String");
            continue;
        }
        if (log) std::fprintf(log, "%s\n\n", static_cast<const SchemeString*>(text.object())->c_str());
    }
}

// Appends (patched . patch) to the end of the list `information`; a datum
// that is not a proper list gets nothing, as there is no end to add to.
void appendPatch(SchemeKernel& kernel, const SchemeRef& information, const SchemeRef& patch) {
    SchemePair* last = asPair(information);
    if (!last) return;
    while (SchemePair* next = asPair(last->cdr())) last = next;
    if (!last->cdr().isNull()) return;
    SchemePairPtr entry = makePair(kernel, makeIdentifier("patched"), patch);
    last->setCdr(makePair(kernel, entry, SchemeRef()));
}

std::string problemLine(const char* format, const std::string& path) {
    int size = std::snprintf(nullptr, 0, format, path.c_str());
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, path.c_str());
    out.resize(out.size() - 1);
    return out;
}

// Writes `information` scrambled to `path`; false when it could not be
// written whole.
bool writeInformation(SchemeKernel& kernel, const SchemeRef& information, const std::string& path) {
    SchemePortPtr out = makeFilePort(path.c_str(), kPortWrite);
    if (out->openFailed()) return false;
    writeToPort(kernel, information, out);
    out->close();
    return !out->writeFailed();
}

// One datum and nothing after it, read without a message: a file that is
// rewritten from what was read, or recorded as it was read, must have been
// read whole.
bool readWhole(SchemeKernel& kernel, const SchemePortPtr& port, SchemeRef& datum) {
    const int errorsBefore = recordErrors;
    datum = readDatum(kernel, port);
    SchemeRef more = readDatum(kernel, port);
    return recordErrors == errorsBefore && more.isNull() && port->atEnd();
}

// Reads the patch, adds it to the information file and rewrites that.
PatchRecord recordInKernel(SchemeKernel& kernel, const std::string& informationFile,
                           const std::string& patchDescription, std::FILE* log, InstallJournal* journal) {
    PatchRecord record;
    auto fail = [&](const char* format, const std::string& path) {
        record.problem = problemLine(format, path);
        if (log) std::fputs(record.problem.c_str(), log);
        return record;
    };

    SchemePortPtr patchPort = makeFilePort(patchDescription.c_str(), kPortRead);
    if (patchPort->openFailed()) return fail("PATCH: Cannot open %s for read", patchDescription);
    SchemeRef patch = readDatum(kernel, patchPort);
    patchPort->close();
    logDescriptions(patch, log);

    SchemeRef information;
    {
        SchemePortPtr in = makeFilePort(informationFile.c_str(), kPortRead);
        if (in->openFailed()) return fail("PATCH: Cannot open %s for read", informationFile);
        // The file is rewritten from what was read: something would be lost
        // if it was not read whole.
        if (!readWhole(kernel, in, information)) return fail("PATCH: Cannot read %s whole", informationFile);
    }
    appendPatch(kernel, information, patch);

    const std::string target = platform::resolvePath(informationFile);
    const auto attributes = platform::fileAttributes(target);
    if (attributes && (*attributes & platform::kAttributeReadOnly))
        return fail("PATCH: Cannot open %s for write", informationFile);
    // Written beside the target and renamed over it whole.
    bool wrote = false;
    auto replace = [&](const std::string& path, const std::string& temporary) {
        wrote = true;
        return writeInformation(kernel, information, temporary) && platform::renameFile(temporary, path);
    };
    const bool replaced =
        journal ? journal->putFile(target, replace) : replace(target, target + kNewFileSuffix);
    if (!replaced) {
        platform::removeFile(target + kNewFileSuffix);
        if (journal && !wrote) record.journalFailed = true;
        return fail("PATCH: Cannot open %s for write", informationFile);
    }
    record.recorded = true;
    return record;
}

}  // namespace

PatchRecord recordPatch(const std::string& informationFile, const std::string& patchDescription,
                        const std::string& logFile, const std::string& startUpFile,
                        const PatchFolders& confinedTo, InstallJournal* journal) {
    std::lock_guard<std::mutex> lock(recordMutex);
    PatchRecord record;
    if (journal && !journal->noteAppend(platform::resolvePath(logFile))) {
        record.journalFailed = true;
        record.problem = problemLine("PATCH: Cannot open %s for write", logFile);
        return record;
    }
    std::FILE* log = platform::openFile(logFile, "ab");
    if (log) writeHeader(log);
    recordLog = log;
    recordErrors = 0;
    {
        ScrambledWriting scrambling;
        ErrorCallback callback;
        ConfinedWrites confined(confinedTo, journal);
        SchemeKernel kernel(nullptr, startUpFile.c_str(), SchemeBuiltinSet::Installer);
        record = recordInKernel(kernel, informationFile, patchDescription, log, journal);
    }
    recordLog = nullptr;
    if (log) std::fclose(log);
    return record;
}

DescriptionCheck checkPatchDescription(const std::string& patchDescription) {
    std::lock_guard<std::mutex> lock(recordMutex);
    DescriptionCheck check;
    recordMessages = &check.messages;
    recordErrors = 0;
    {
        // Read as the record reads it, without a start-up file: nothing of
        // the patch runs before its files are in.
        ScrambledWriting scrambling;
        ErrorCallback callback;
        SchemeKernel kernel(nullptr, "", SchemeBuiltinSet::Installer);
        SchemePortPtr port = makeFilePort(patchDescription.c_str(), kPortRead);
        check.present = !port->openFailed();
        SchemeRef datum;
        check.whole = check.present && readWhole(kernel, port, datum);
    }
    recordMessages = nullptr;
    if (check.present && !check.whole)
        check.problem = problemLine("PATCH: Cannot read %s whole", patchDescription) + "\n" + check.messages;
    return check;
}
