// Runs a libFuzzer-style target without libFuzzer: every file of the seed
// corpus, then a bounded number of inputs derived from the seeds by a fixed
// pseudo-random sequence (byte flips, truncations, insertions, splices), so
// a CI run is repeatable. `make fuzz` links the same targets with clang's
// libFuzzer for long runs instead.
//
//   <target> [--runs=N] [--seed=S] <corpus folder or file>...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<uint8_t>;

struct Rng {
    uint64_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s);
    }
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

void collect(const std::filesystem::path& p, std::vector<Bytes>& seeds) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) collect(f, seeds);
    } else if (std::filesystem::is_regular_file(p, ec)) {
        std::ifstream in(p, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

Bytes mutate(const std::vector<Bytes>& seeds, Rng& rng) {
    Bytes b = seeds.empty() ? Bytes{} : seeds[rng.below(seeds.size())];
    int steps = 1 + rng.below(8);
    for (int i = 0; i < steps; ++i) {
        switch (rng.below(7)) {
        case 0:  // flip a byte
            if (!b.empty()) b[rng.below(b.size())] ^= static_cast<uint8_t>(1 + rng.below(255));
            break;
        case 1:  // truncate
            if (!b.empty()) b.resize(rng.below(b.size()));
            break;
        case 2: {  // insert random bytes
            size_t at = rng.below(b.size() + 1);
            size_t n = 1 + rng.below(16);
            Bytes r(n);
            for (auto& c : r) c = static_cast<uint8_t>(rng.next());
            b.insert(b.begin() + at, r.begin(), r.end());
            break;
        }
        case 3:  // an extreme value over four bytes (lengths and counts)
            if (b.size() >= 4) {
                static const uint32_t extremes[] = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0xffff, 0x10000};
                uint32_t v = extremes[rng.below(7)];
                size_t at = rng.below(b.size() - 3);
                for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
            }
            break;
        case 4:  // splice with another seed
            if (!seeds.empty()) {
                const Bytes& o = seeds[rng.below(seeds.size())];
                size_t cut = rng.below(b.size() + 1);
                size_t from = rng.below(o.size() + 1);
                b.resize(cut);
                b.insert(b.end(), o.begin() + from, o.end());
            }
            break;
        case 5:  // duplicate a stretch
            if (!b.empty()) {
                size_t from = rng.below(b.size());
                size_t n = 1 + rng.below(std::min<size_t>(64, b.size() - from));
                Bytes r(b.begin() + from, b.begin() + from + n);
                b.insert(b.begin() + rng.below(b.size() + 1), r.begin(), r.end());
            }
            break;
        default:  // random bytes from scratch
            b.resize(rng.below(256));
            for (auto& c : b) c = static_cast<uint8_t>(rng.next());
            break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    long runs = 1000;
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::strtol(argv[i] + 7, nullptr, 10);
        } else if (std::strncmp(argv[i], "--seed=", 7) == 0) {
            seed = std::strtoull(argv[i] + 7, nullptr, 10) | 1;
        } else {
            collect(argv[i], seeds);
        }
    }
    for (const Bytes& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    Rng rng{seed};
    for (long i = 0; i < runs; ++i) {
        Bytes b = mutate(seeds, rng);
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    std::printf("%zu seeds and %ld derived inputs ran without a fault\n", seeds.size(), runs);
    return 0;
}
