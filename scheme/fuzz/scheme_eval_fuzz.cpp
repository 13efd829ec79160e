// Reads arbitrary text as Scheme code and evaluates every datum in a kernel
// with small frame and step limits, its ports and file builtins cut off
// from the outside.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scheme/big_integer.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"

namespace {

// Copies the input to a scratch file, reads it back through a file port and evaluates what it
// finds in a fresh kernel. Limits, ports on null streams and replaced file builtins must be in
// place before the first datum is evaluated.
SchemeRef nothing(SchemeKernel&, const std::vector<SchemeRef>&) {
    return SchemeRef();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    schemeLog = nullptr;
    bigNumErrorHandler = nullptr;
    // The process id keeps parallel runs apart; within one process each call overwrites the same
    // file.
    static const std::string path = std::string(P_tmpdir) + "/scheme_eval_fuzz." + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        // The inner block ends the lives of the kernel and the local port reference before the
        // file is removed.
        SchemeKernel kernel(nullptr, "no-init-file-here.sch");
        kernel.setFrameLimit(500);
        kernel.setStepLimit(5000);
        kernel.setCurrentInputPort(makeStreamPort(nullptr, kPortRead));
        kernel.setCurrentOutputPort(makeStreamPort(nullptr, kPortWrite));
        kernel.setErrorPort(makeStreamPort(nullptr, kPortWrite));
        auto* interaction = static_cast<SchemeEnvironment*>(kernel.interactionEnvironment().object());
        // Rebinding both names makes evaluated code that calls them get a null reference instead
        // of a port.
        for (const char* name : {"open-input-file", "open-output-file"}) {
            interaction->defineName(name, makeEmbeddedProcedure(kernel, &nothing, name));
        }
        SchemePortPtr in = makeFilePort(path.c_str(), kPortRead);
        // A null datum alone does not stop the loop; the input must also be at its end.
        for (int i = 0; i < 64; ++i) {
            SchemeRef datum = readDatum(kernel, in);
            if (datum.isNull() && in->atEnd()) break;
            kernel.evaluate(datum);
        }
    }
    std::remove(path.c_str());
    return 0;
}
