// Recording a patch in the game's log and information file.
#include "patch/patch_record.h"

#include <cstdio>
#include <mutex>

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
// way; one record at a time.
std::mutex recordMutex;
std::FILE* recordLog = nullptr;
int recordErrors = 0;

int logSchemeError(int number, int severity, const char* text) {
    ++recordErrors;
    if (recordLog) {
        std::fprintf(recordLog, "SCH ERROR: %d %d %s", number, severity, text ? text : "");
        std::fflush(recordLog);
    }
    return 0;
}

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
    const platform::LocalTime now = platform::localTime();
    std::fprintf(log, "%d-%d-%d %d:%d:%d: ", now.year, now.month, now.day, now.hour, now.minute, now.second);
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

// Reads the patch, adds it to the information file and rewrites that.
PatchRecord recordInKernel(SchemeKernel& kernel, const std::string& informationFile,
                           const std::string& patchDescription, std::FILE* log) {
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
        // The file is rewritten from what was read: it must have been read
        // whole, one datum without faults, or something would be lost.
        const int errorsBefore = recordErrors;
        information = readDatum(kernel, in);
        SchemeRef more = readDatum(kernel, in);
        if (recordErrors != errorsBefore || !more.isNull() || !in->atEnd())
            return fail("PATCH: Cannot read %s whole", informationFile);
    }
    appendPatch(kernel, information, patch);

    const std::string target = platform::resolvePath(informationFile);
    const auto attributes = platform::fileAttributes(target);
    if (attributes && (*attributes & platform::kAttributeReadOnly))
        return fail("PATCH: Cannot open %s for write", informationFile);
    const std::string temporary = target + ".rovanfix-new";
    SchemePortPtr out = makeFilePort(temporary.c_str(), kPortWrite);
    bool written = !out->openFailed();
    if (written) {
        writeToPort(kernel, information, out);
        out->close();
        written = !out->writeFailed();
    }
    if (!written || !platform::renameFile(temporary, target)) {
        platform::removeFile(temporary);
        return fail("PATCH: Cannot open %s for write", informationFile);
    }
    record.recorded = true;
    return record;
}

}  // namespace

PatchRecord recordPatch(const std::string& informationFile, const std::string& patchDescription,
                        const std::string& logFile, const std::string& startUpFile) {
    std::lock_guard<std::mutex> lock(recordMutex);
    std::FILE* log = platform::openFile(logFile, "ab");
    if (log) writeHeader(log);
    recordLog = log;
    recordErrors = 0;
    PatchRecord record;
    {
        ScrambledWriting scrambling;
        ErrorCallback callback;
        SchemeKernel kernel(nullptr, startUpFile.c_str(), SchemeBuiltinSet::Installer);
        record = recordInKernel(kernel, informationFile, patchDescription, log);
    }
    recordLog = nullptr;
    if (log) std::fclose(log);
    return record;
}
