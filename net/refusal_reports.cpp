// A few reports a second per station, then one line for the rest.
#include "net/refusal_reports.h"

#include <cstdio>

#include "net/net_hooks.h"

// Limits the warnings each station can cause. The first refusals in a station's window are warned
// about at once, and the others add up in held until writeHeld puts them out as one line, either
// when a later refusal finds the window over or when flush does.
void RefusalReports::writeHeld(uint32_t station, Station& s) const {
    if (s.held == 0) return;
    char text[96];
    std::snprintf(text, sizeof text, "%ld more refused from %s %u", s.held, who_,
                  static_cast<unsigned>(station));
    net::netWarning(text, 0);
    s.held = 0;
}

void RefusalReports::refused(uint32_t station, const char* text, long number, int count, double nowMs) {
    Station& s = stations_[station];
    // A clock that has gone backwards also ends the window.
    if (nowMs - s.windowStart >= kWindowMs || nowMs < s.windowStart) {
        writeHeld(station, s);
        s.windowStart = nowMs;
        s.reported = 0;
    }
    if (count < 1) count = 1;
    if (s.reported < kReportsPerSecond) {
        ++s.reported;
        net::netWarning(text, number);
        // With count 5 and room left, one warning goes out and 4 are held.
        --count;
    }
    s.held += count;
}

void RefusalReports::flush(double nowMs) {
    for (auto it = stations_.begin(); it != stations_.end();) {
        Station& s = it->second;
        if (nowMs - s.windowStart < kWindowMs && nowMs >= s.windowStart) {
            ++it;
            continue;
        }
        writeHeld(it->first, s);
        // A station quiet for a whole second is forgotten.
        it = stations_.erase(it);
    }
}
