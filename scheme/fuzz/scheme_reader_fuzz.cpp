// Reads arbitrary bytes as a data file, plain and scrambled, through the
// reader until the end of input, writes each datum back, and releases
// everything.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "scheme/big_integer.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "scheme/scheme_writer.h"

namespace {

std::string scratchPath(const char* name) {
    return std::string(P_tmpdir) + "/scheme_reader_fuzz." + std::to_string(getpid()) + "." + name;
}

void readThrough(SchemeKernel& kernel, const std::string& path, const std::string& outPath) {
    SchemePortPtr in = makeFilePort(path.c_str(), kPortRead);
    SchemePortPtr out = makeFilePort(outPath.c_str(), kPortWrite);
    // Every call consumes at least one line; the input has few.
    for (int i = 0; i < 100000; ++i) {
        SchemeRef datum = readDatum(kernel, in);
        writeToPort(kernel, datum, out);
        if (datum.isNull() && in->atEnd()) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    schemeLog = nullptr;
    bigNumErrorHandler = nullptr;
    static const std::string path = scratchPath("in");
    static const std::string outPath = scratchPath("out");
    SchemeKernel kernel(nullptr, "no-init-file-here.sch");
    for (int scrambled = 0; scrambled < 2; ++scrambled) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        if (scrambled) std::fwrite("SDTE", 1, 4, f);
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        readThrough(kernel, path, outPath);
    }
    std::remove(path.c_str());
    std::remove(outPath.c_str());
    return 0;
}
