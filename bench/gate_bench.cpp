// Two gates on the loopback interface: a guest sends 1,000 small packets
// paced over one second to the host, which takes them as they come; the
// counters give what arrived and what was lost. Also the throughput of
// back-to-back small sends, and the host's loop turn with an honest guest's
// round trip, quiet and while a third station floods the session with
// 30,000 messages a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/network_gate.h"
#include "testkit/temp_dir.h"

namespace {

// Walks the name list up to its null end mark and compares the text, not the pointers. The
// position found is what connect() takes as its first argument; -1 means that no name matched.
int tcpIndex(NetGate& gate) {
    const char* const* names = gate.connectionNames();
    for (int i = 0; names[i]; ++i)
        if (std::string(names[i]) == "TCP/IP") return i;
    return -1;
}

// Joins two gates in one process. ok turns true only when the host has opened and the guest has
// connected, so a benchmark has to test it before it sends anything.
struct Pair {
    NetGate host, guest;
    bool ok = false;
    Pair() {
        host.init("benchgate");
        guest.init("benchgate");
        host.setAddress("127.0.0.1");
        // Port 0 leaves the choice of port open, so the guest can learn the real one only from
        // hostPort(), after the host has connected.
        host.setPort(0);
        if (host.connect(tcpIndex(host), 1, 8, "qvgroup") != 0) return;
        guest.setAddress("127.0.0.1");
        guest.setPort(host.hostPort());
        std::atomic<bool> stop{false};
        // guest.connect() below holds this thread until it returns, so the host is served from a
        // second one meanwhile; otherwise nobody would answer the guest.
        std::thread serving([&] {
            while (!stop) host.serve(2);
        });
        ok = guest.connect(tcpIndex(guest), 0, 8, "qvgroup") == 0;
        // The serving thread uses stop by reference, a local of this constructor, so it is joined
        // before the constructor returns. From then on both gates belong to the caller's thread
        // alone.
        stop = true;
        serving.join();
    }
    // Takes every waiting message on the host; counts the data messages.
    int drain() {
        int n = 0;
        // Messages of other kinds are taken off the queue as well, but add 0 to the count.
        ByteBuffer b;
        while (host.receive(&b) == 0) n += b.kind == ByteBuffer::kMessage;
        // The guest has no thread of its own after the constructor, so it gets its turn here, once
        // per drain.
        guest.serve(0);
        return n;
    }
};

void BM_ThousandSendsPerSecond(benchmark::State& state) {
    Pair pair;
    if (!pair.ok) {
        state.SkipWithError("stations did not meet");
        return;
    }
    const int kSends = 1000;
    char payload[24] = "small event packet";
    // sent counts only the sends that returned 0, so a refused send does not show up as a lost
    // one.
    long sent = 0, received = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSends; ++i) {
            // Each send is due at a fixed time after start, so one late wake-up does not delay the
            // rest: send 250 is due at 250 ms, the last at 999 ms.
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * i));
            sent += pair.guest.sendAll(payload, sizeof payload) == 0;
            received += pair.drain();
        }
        // Messages still on their way get up to one second more; the wait ends as soon as received
        // has reached sent.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (received < sent && std::chrono::steady_clock::now() < deadline) {
            received += pair.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["received"] = static_cast<double>(received);
    state.counters["lost"] = static_cast<double>(sent - received);
}
// One iteration is already the whole paced second. Real time is reported because the thread sleeps
// through most of it, which processor time would not show.
BENCHMARK(BM_ThousandSendsPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmallSendThroughput(benchmark::State& state) {
    Pair pair;
    if (!pair.ok) {
        state.SkipWithError("stations did not meet");
        return;
    }
    char payload[24] = "small event packet";
    long received = 0;
    for (auto _ : state) {
        // No pacing here: the next send follows as soon as one drain has emptied the host's queue,
        // so an iteration is one send plus one drain.
        pair.guest.sendAll(payload, sizeof payload);
        received += pair.drain();
    }
    // Collects stragglers after the timed loop, for at most 1,000 rounds of about 1 ms. One
    // message was sent per iteration, so the iteration count is the number to reach.
    for (int i = 0; i < 1000 && received < static_cast<long>(state.iterations()); ++i) {
        received += pair.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.counters["received"] = static_cast<double>(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallSendThroughput)->UseRealTime();

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. The index is cut down to a whole
// number: of 1,500 values, p = 0.99 gives 0.99 * 1499 = 1484.01, so v[1484]; p = 1 gives the
// largest. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// The test for an empty list avoids 0 / 0, which would put NaN in the counters.
double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// A host, an honest guest that pings it every 10 ms and, when flooding, a
// third station that sends 30,000 small messages a second to everyone. The
// host runs frames of 2 ms: each takes every waiting message (one turn of
// the gate) and echoes the pings.
struct FloodRig {
    // Declared first, so the folder is entered before the gates are built and outlives them.
    testkit::TempDir folder{testkit::TempDir::Enter::Yes};  // for the host's warn.log
    NetGate host, honest;
    platform::NetSession attacker;
    uint32_t attackerPlayer = 0;
    bool ok = false;

    FloodRig() {
        for (NetGate* g : {&host, &honest}) g->init("benchflood");
        host.setAddress("127.0.0.1");
        host.setPort(0);
        if (host.connect(tcpIndex(host), 1, 8, "qvgroup") != 0) return;
        honest.setAddress("127.0.0.1");
        honest.setPort(host.hostPort());
        std::atomic<bool> stop{false};
        std::thread serving([&] {
            while (!stop) host.serve(2);
        });
        // The third station joins through a bare session instead of a gate, so it can send bytes
        // that a gate did not frame. It needs the host's real port and application to find the
        // session.
        platform::NetAddress at{platform::kNetProviderTcpIp, "127.0.0.1:" + std::to_string(host.hostPort()),
                                "", ""};
        // The order matters: a player can be created only in a session already joined. The first
        // failure skips the rest and leaves ok false.
        ok = honest.connect(tcpIndex(honest), 0, 8, "qvgroup") == 0 &&
             attacker.join(at, host.application()) == platform::NetResult::Ok &&
             attacker.createPlayer(&attackerPlayer) == platform::NetResult::Ok;
        stop = true;
        serving.join();
    }

    // Three threads run at once: the flooder, the pinger, and this one, which plays the host. stop
    // ends the other two, and their results are read only after both are joined.
    void run(benchmark::State& state, bool flood, std::chrono::milliseconds length) {
        int honestPlayer = 0;
        // The host tells pings from flood by this number alone.
        honest.localPlayerId(&honestPlayer);
        std::atomic<bool> stop{false};
        std::atomic<long> floodSent{0};
        std::thread flooder([&] {
            // In the quiet run the thread ends at once, and the join below still holds.
            if (!flood) return;
            const char payload[24] = "flood flood flood";
            // A packed payload that does not unpack: the host warns of it.
            const char junk[12] = {'C', 'P', 'S', 'D', 0x1f, char(0x8b), 8, 0, 1, 2, 3};
            auto start = Clock::now();
            for (long i = 0; !stop; ++i) {
                // 30 messages a millisecond, one in eight of them junk.
                if (i % 30 == 0)
                    std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000 / 30));
                const bool isJunk = i % 8 == 0;
                // The last argument is true for i % 4 == 1, which never falls on junk: of messages
                // 0 to 7, 0 is junk, and 1 and 5 are sent with true.
                const platform::NetResult r =
                    attacker.send(attackerPlayer, platform::kNetAllPlayers, isJunk ? junk : payload,
                                  isJunk ? sizeof junk : sizeof payload, i % 4 == 1);
                if (r == platform::NetResult::Ok) ++floodSent;
                if (i % 30 == 0) attacker.serve(0);
            }
        });
        std::vector<double> roundTrips;
        std::thread pinger([&] {
            ByteBuffer b;
            auto next = Clock::now();
            while (!stop) {
                // The ping carries its own send time as clock ticks. Host and guest share one
                // process and so one clock, which makes the echoed value directly comparable.
                int64_t sentAt = Clock::now().time_since_epoch().count();
                honest.sendTo(0, &sentAt, sizeof sentAt);
                next += std::chrono::milliseconds(10);
                while (Clock::now() < next) {
                    while (honest.receive(&b) == 0) {
                        // The flood goes to every player, so it arrives here too. Its messages are
                        // 24 or 12 bytes long, so the test for 8 bytes leaves only the echoes.
                        if (b.kind != ByteBuffer::kMessage || b.data.size() != sizeof(int64_t)) continue;
                        int64_t at = 0;
                        // Copied out because the buffer's bytes need not be aligned for an
                        // int64_t.
                        std::memcpy(&at, b.data.data(), sizeof at);
                        roundTrips.push_back(std::chrono::duration<double, std::milli>(
                                                 Clock::now().time_since_epoch() - Clock::duration(at))
                                                 .count());
                    }
                    // This pause limits the precision: an echo can lie waiting for about 0.2 ms
                    // before it is seen and timed.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
        });
        std::vector<double> turns;
        long fromFlooder = 0;
        // Fixed once, before the benchmark loop, so the run fits a single iteration; a second one
        // would find the end already past.
        auto end = Clock::now() + length;
        auto frame = Clock::now();
        for (auto _ : state) {
            while (Clock::now() < end) {
                auto start = Clock::now();
                ByteBuffer b;
                while (host.receive(&b) == 0) {
                    if (b.kind != ByteBuffer::kMessage) continue;
                    if (b.player == honestPlayer)
                        host.sendTo(honestPlayer, b.data.data(), static_cast<int>(b.data.size()));
                    else
                        ++fromFlooder;
                }
                // The turn covers receiving and echoing but not the sleep. Frames that found
                // nothing waiting count too.
                turns.push_back(microsecondsSince(start));
                // Frames keep to a fixed 2 ms grid. After a turn longer than that, the sleep
                // returns at once until the host has caught up.
                frame += std::chrono::milliseconds(2);
                std::this_thread::sleep_until(frame);
            }
        }
        stop = true;
        // Both joins must come before the counters, since the pinger writes roundTrips without a
        // lock.
        flooder.join();
        pinger.join();
        state.counters["turn_mean_us"] = mean(turns);
        state.counters["turn_p99_us"] = percentile(turns, 0.99);
        state.counters["turn_max_us"] = percentile(turns, 1.0);
        state.counters["rtt_mean_ms"] = mean(roundTrips);
        state.counters["rtt_p99_ms"] = percentile(roundTrips, 0.99);
        state.counters["rtt_samples"] = static_cast<double>(roundTrips.size());
        const double seconds = std::chrono::duration<double>(length).count();
        state.counters["flood_sent_per_s"] = static_cast<double>(floodSent) / seconds;
        state.counters["flood_handled_per_s"] = static_cast<double>(fromFlooder) / seconds;
        state.counters["warn_log_bytes"] = static_cast<double>(folder.read("warn.log").size());
    }
};

void BM_HostTurnQuiet(benchmark::State& state) {
    FloodRig rig;
    if (!rig.ok) {
        state.SkipWithError("stations did not meet");
        return;
    }
    // Three seconds make about 1,500 host frames and 300 pings.
    rig.run(state, false, std::chrono::seconds(3));
}
BENCHMARK(BM_HostTurnQuiet)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostTurnUnderFlood(benchmark::State& state) {
    FloodRig rig;
    if (!rig.ok) {
        state.SkipWithError("stations did not meet");
        return;
    }
    // The same length as the quiet run, so the two sets of counters can be compared directly.
    rig.run(state, true, std::chrono::seconds(3));
}
BENCHMARK(BM_HostTurnUnderFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
