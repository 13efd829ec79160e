// Two gates on the loopback interface: a guest sends 1,000 small packets
// paced over one second to the host, which takes them as they come; the
// counters give what arrived and what was lost. Also the throughput of
// back-to-back small sends.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "net/network_gate.h"

namespace {

int tcpIndex(NetGate& gate) {
    const char* const* names = gate.connectionNames();
    for (int i = 0; names[i]; ++i)
        if (std::string(names[i]) == "TCP/IP") return i;
    return -1;
}

struct Pair {
    NetGate host, guest;
    bool ok = false;
    Pair() {
        host.init("benchgate");
        guest.init("benchgate");
        host.setAddress("127.0.0.1");
        host.setPort(0);
        if (host.connect(tcpIndex(host), 1, 8, "qvgroup") != 0) return;
        guest.setAddress("127.0.0.1");
        guest.setPort(host.hostPort());
        std::atomic<bool> stop{false};
        std::thread serving([&] {
            while (!stop) host.serve(2);
        });
        ok = guest.connect(tcpIndex(guest), 0, 8, "qvgroup") == 0;
        stop = true;
        serving.join();
    }
    // Takes every waiting message on the host; counts the data messages.
    int drain() {
        int n = 0;
        ByteBuffer b;
        while (host.receive(&b) == 0) n += b.kind == ByteBuffer::kMessage;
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
    long sent = 0, received = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSends; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * i));
            sent += pair.guest.sendAll(payload, sizeof payload) == 0;
            received += pair.drain();
        }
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
        pair.guest.sendAll(payload, sizeof payload);
        received += pair.drain();
    }
    for (int i = 0; i < 1000 && received < static_cast<long>(state.iterations()); ++i) {
        received += pair.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.counters["received"] = static_cast<double>(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallSendThroughput)->UseRealTime();

}  // namespace
