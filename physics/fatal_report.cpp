// The game code's fatal reporter and its logs.
#include "physics/fatal_report.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/warning_log.h"
#include "platform/clock.h"
#include "platform/fs.h"

double CarV_get_ground_time = 0.0;
int CarV_get_ground_num = 0;

namespace {

const char* const kWarnLog = "warn.log";
constexpr size_t kErrlogLimit = 10000;
constexpr size_t kErrlogHead = 50;

// The date of the sources this build was made from, read by the fatal
// reporter: the 15 characters after the first '='.
const char kSourcesStamp[] = "\nQOR's_sources_last_save=01062026-120000                 .\n";

WorldStateDump worldStateDump = nullptr;

// The switch can be on while the file is null, when opening failed, so the writers below test
// both.
int warnLogOn = 0;
std::FILE* warnLogFile = nullptr;
int vehPrintLogsOn = 0;

std::string buildStamp() {
    // The spaces padding the stamp keep the array longer than the 50 bytes searched here.
    const char* eq = static_cast<const char*>(std::memchr(kSourcesStamp, '=', 50));
    if (!eq) return std::string();
    return std::string(eq + 1, 15);
}

}  // namespace

void errlog(const char* text) {
    if (!text) text = "";
    std::FILE* f = platform::openFile(kWarnLog, "a");
    // A log that cannot be opened still should not swallow a report that
    // ends the program: it goes to the standard error instead.
    std::FILE* out = f ? f : stderr;
    size_t n = std::strlen(text);
    // A text of exactly 10000 characters is still written whole.
    if (n > kErrlogLimit) {
        std::fprintf(out,
                     "\nerrlog string parameter has inconvinient size-%d(%x), but its first 50 butes are\n",
                     static_cast<int>(n), static_cast<unsigned>(n));
        std::fwrite(text, 1, kErrlogHead, out);
    } else {
        // Written as raw bytes, so a percent sign in the text is not taken as a format.
        std::fwrite(text, 1, n, out);
    }
    // Only the opened file is closed; stderr must stay open for later reports.
    if (f) std::fclose(f);
}

void setWorldStateDump(WorldStateDump dump) {
    worldStateDump = dump;
}

void timeStamp(char* buffer, size_t size) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    platform::LocalTime t = platform::localTime();
    // A month outside 1 to 12 is shown as Jan, which keeps the table index in range.
    int m = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
    std::snprintf(buffer, size, "%02d-%s-%02d %02d:%02d:%02d", t.day, kMonths[m], t.year, t.hour, t.minute,
                  t.second);
}

void fatalDynamicError(const char* text) {
    if (!text) text = "";
    char stamp[64];
    timeStamp(stamp, sizeof stamp);
    std::string message = "\n\nFATAL dynamic error on ";
    message += stamp;
    message += " (of ";
    message += buildStamp();
    message += ")\n";
    message += text;
    message += "\n";
    // The heading counts toward errlog's limit: a message over 10000 characters is logged only as
    // its first 50 bytes, which all belong to the heading. errlog closes the file before
    // returning, so the report is written out before the dump hook runs, and fatalError comes last
    // because it does not return.
    errlog(message.c_str());
    if (worldStateDump) worldStateDump();
    fatalError("\nFATAL dynamic error.\n", nullptr);
}

void openWarnLog() {
    warnLogOn = 1;
    // A repeated call keeps the file already open, and a call after a failed opening tries again.
    if (!warnLogFile) warnLogFile = platform::openFile(kWarnLog, "a");
}

void closeWarnLog() {
    warnLogOn = 0;
    if (warnLogFile) {
        std::fclose(warnLogFile);
        // Clearing the pointer lets openWarnLog open the file anew and makes a second close do
        // nothing.
        warnLogFile = nullptr;
    }
}

// errlog appends to the same file through its own handle, so lines still buffered here would land
// after its text unless they are flushed first.
void flushWarnLog() {
    if (warnLogOn && warnLogFile) std::fflush(warnLogFile);
}

void warnPrintLine(const char* text) {
    if (warnLogOn && warnLogFile) std::fprintf(warnLogFile, "\n%s", text ? text : "");
}

// Adds no line break, so successive calls continue the same line.
void warnPrint(const char* text) {
    if (warnLogOn && warnLogFile) std::fputs(text ? text : "", warnLogFile);
}

void enableVehPrintLogs() {
    vehPrintLogsOn = 1;
}
void closeVehPrintLogs() {
    vehPrintLogsOn = 0;
}
bool vehPrintLogsEnabled() {
    return vehPrintLogsOn != 0;
}

void resetCarLogs() {
    CarV_get_ground_time = 0.0;
    CarV_get_ground_num = 0;
}
