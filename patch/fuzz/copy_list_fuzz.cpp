// Reads arbitrary bytes as a copy list: every line is parsed, and every
// line kept (comments aside) names something inside its folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "patch/copy_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ListLine> lines;
    std::string refused;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!parseCopyList(text, lines, refused)) {
        if (staysInsideFolder(refused) && refused.size() <= kListLineLimit) std::abort();
        return 0;
    }
    for (const ListLine& line : lines) {
        if (line.name.empty() && !line.folder) std::abort();
        if (!line.comment && (!staysInsideFolder(line.name) || line.name.size() > kListLineLimit))
            std::abort();
    }
    return 0;
}
