// Reports of messages refused from other stations. A station that sends
// junk on purpose must not fill the warning log: each station gets a few
// reports a second, and what is held back beyond them is counted and
// written as one line ("N more refused from station S") once that second
// is over.
#pragma once

#include <cstdint>
#include <map>

class RefusalReports {
public:
    // `who` names the senders in the summary line ("station", "player").
    explicit RefusalReports(const char* who = "station") : who_(who) {}

    static constexpr int kReportsPerSecond = 3;
    static constexpr double kWindowMs = 1000;

    // `count` messages from `station` refused at `nowMs`, reported with
    // `text` and `number` while the station's second has room.
    void refused(uint32_t station, const char* text, long number, int count, double nowMs);
    // Writes the count held back for every station whose second is over.
    void flush(double nowMs);

private:
    struct Station {
        double windowStart = 0;
        int reported = 0;
        long held = 0;
    };
    void writeHeld(uint32_t station, Station& s) const;

    const char* who_;
    std::map<uint32_t, Station> stations_;
};
