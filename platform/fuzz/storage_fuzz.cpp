// Compound files of any content: the reader refuses or gives a tree that
// writes out and reads back the same.
#include <cstdint>
#include <cstdlib>

#include "platform/storage.h"

namespace {

bool sameTree(const platform::Storage& a, const platform::Storage& b) {
    const auto la = a.list();
    const auto lb = b.list();
    if (la.size() != lb.size()) return false;
    for (size_t i = 0; i < la.size(); ++i) {
        if (la[i].name != lb[i].name || la[i].isStorage != lb[i].isStorage) return false;
        if (la[i].isStorage) {
            if (!sameTree(*a.openStorage(la[i].name), *b.openStorage(lb[i].name))) return false;
        } else if (*a.readStream(la[i].name) != *b.readStream(lb[i].name)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = platform::CompoundFile::fromBytes({data, size});
    if (!file) return 0;
    const std::vector<uint8_t> again = file->toBytes();
    auto back = platform::CompoundFile::fromBytes(again);
    if (!back || !sameTree(file->root(), back->root())) std::abort();
    return 0;
}
