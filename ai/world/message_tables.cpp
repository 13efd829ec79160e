// Messages, vehicle texts and identities.
#include "ai/world/message_tables.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ai/world/data_file_reader.h"
#include "ai/world/identity_record.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"

namespace {

// Shared by `findMessage` and `findVehicleText` when no entry matches.
constexpr int kCodeMissingText = 35;

char suffixBuffer[kMessageSuffixBuffer];

// Entries are stored as they are, without a look at their shape. The lookups skip entries that are
// no Pair, and `entryText` checks the text, so a malformed text is reported when its key is asked
// for and not at load time.
void readEntries(const char* file, std::vector<SchemeRef>& table) {
    table.clear();
    const DataFile data = readDataFile(file, file);
    forEachListElement(data.datum, [&](const SchemeRef& entry, int) { table.push_back(entry); });
}

// The text of the entry's cdr, which must be a String.
const char* entryText(const SchemeRef& entry, const char* file, const char* key) {
    // The text is the cdr itself, not a second list element: (KEY . "text") is accepted, while
    // (KEY "text") has a Pair there and is refused.
    const SchemeRef& text = static_cast<const SchemePair*>(entry.object())->cdr();
    if (text.type() != kTypeString)
        DATA_FAULT(kMsgIllegalConversion, kAiSeverityFatalError,
                   interpreterMessageText(kMsgIllegalConversion, kSeverityFatal, text.typeName(),
                                          SchemeString::kTypeName),
                   file, key ? key : "");
    // The pointer leads into the String object of the table entry, so it must not be kept once the
    // table is emptied for a new load.
    return static_cast<const SchemeString*>(text.object())->c_str();
}

// Sex and role must be one of the known words, compared without regard to case; anything else is a
// fatal data fault. The use counters start at 0, as nobody has taken the identity yet.
std::unique_ptr<IdentityRecord> readIdentity(const DataEntry& entry) {
    auto identity = std::make_unique<IdentityRecord>();
    entry.requireElements(4, "NAME SEX ROLE PICTURE");
    identity->personName = entry.text(0, "NAME");
    const SchemeRef sex = entry[1];
    if (compareNamesNoCase(sex, "male"))
        identity->sex = kSexMale;
    else if (compareNamesNoCase(sex, "female"))
        identity->sex = kSexFemale;
    else
        DATA_FAULT(0, kAiSeverityFatalError, "Unknown sex", entry.where("SEX"), "");
    const SchemeRef role = entry[2];
    if (compareNamesNoCase(role, "trucker"))
        identity->role = kRoleTrucker;
    else if (compareNamesNoCase(role, "police"))
        identity->role = kRolePolice;
    else if (compareNamesNoCase(role, "mafia"))
        identity->role = kRoleMafia;
    else
        DATA_FAULT(0, kAiSeverityFatalError, "Unknown role", entry.where("ROLE"), "");
    // An empty list stands for "no picture".
    if (!entry[3].isNull()) identity->picture = entry.integer(3, "PICTURE");
    // FLAGS may be missing; the identity then has no flag bits and takes no bribes.
    if (entry.has(4)) identity->flags = entry.integer(4, "FLAGS");
    return identity;
}

void readIdentities() {
    auto& identities = worldTables().identities;
    identities.clear();
    const DataFile data = readDataFile(kNamesFile, kNamesFile);
    forEachListElement(data.datum, [&](const SchemeRef& element, int i) {
        // Elements that are no list are skipped, unlike in the goods tables. The index still
        // counts them, so the label gives the position in the file's list, not in the identity
        // table.
        if (element.type() != kTypePair) return;
        // The name may have no readable text; the label then has the number only, and
        // `readIdentity` goes on to read the element itself.
        const char* name = schemeTextOf(static_cast<const SchemePair*>(element.object())->car());
        const DataEntry entry(
            data.name, "identity " + std::to_string(i) + (name ? std::string(" ") + name : ""), element);
        identities.push_back(readIdentity(entry));
    });
}

}  // namespace

// Emptying the tables makes every text pointer from an earlier `findMessage` or `findVehicleText`
// stale, and the identities come back with their use counters at 0.
void loadMessagesAndNames() {
    WorldTables& tables = worldTables();
    readEntries(kMessageFile, tables.messages);
    readEntries(kVehicleTextFile, tables.vehicleTexts);
    readIdentities();
}

const char* findMessage(const char* key) {
    // A null key is replaced so that the comparison and the fault text below both have a string to
    // work with.
    const char* wanted = key ? key : "";
    for (const SchemeRef& entry : worldTables().messages) {
        if (entry.type() != kTypePair) continue;
        // The search is linear and stops at the first match, so a later entry with the same key is
        // never reached.
        if (compareNamesNoCase(static_cast<const SchemePair*>(entry.object())->car(), wanted))
            return entryText(entry, kMessageFile, wanted);
    }
    // No return follows, because this fault ends the program; callers can use the result without a
    // null check.
    DATA_FAULT(kCodeMissingText, kAiSeverityFatalError, "Cannot find message", wanted, "");
}

std::string placeKey(const char* stem, int number) {
    return stem + std::to_string(number);
}

const char* findMessageWithSuffix(const char* key) {
    const char* text = findMessage(key);
    // Two bytes are reserved for the line feed and the terminator. A text of 300 characters is cut
    // to 254, with the line feed at index 254 and the terminator at 255.
    const size_t length = std::min(std::strlen(text), kMessageSuffixBuffer - 2);
    std::memcpy(suffixBuffer, text, length);
    suffixBuffer[length] = '\n';
    suffixBuffer[length + 1] = '\0';
    return suffixBuffer;
}

const char* findVehicleText(const SchemeRef& id) {
    // The id is checked before the loop, so a bad one is reported as such even when the table is
    // empty.
    checkedDeref(id);
    for (const SchemeRef& entry : worldTables().vehicleTexts) {
        if (entry.type() != kTypePair) continue;
        if (sameIdentifier(static_cast<const SchemePair*>(entry.object())->car(), id))
            return entryText(entry, kVehicleTextFile, schemeTextOf(id));
    }
    // The id need not have a text of its own, so the name is tested before it goes into the fault.
    const char* name = schemeTextOf(id);
    DATA_FAULT(kCodeMissingText, kAiSeverityFatalError, "Cannot find vehicle with id", name ? name : "", "");
}
