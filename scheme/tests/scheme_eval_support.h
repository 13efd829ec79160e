// A kernel for evaluation tests: no start-up file, its error and output
// ports captured in memory, and helpers that evaluate text and show results
// and reported evaluation messages.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scheme/scheme_kernel.h"
#include "scheme/scheme_port.h"
#include "scheme_test_support.h"

namespace schemetest {

// A stream whose bytes are read back from memory.
class MemoryStream {
public:
    MemoryStream() : stream_(open_memstream(&buffer_, &size_)) {}
    ~MemoryStream() {
        std::fclose(stream_);
        std::free(buffer_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    std::FILE* stream() { return stream_; }
    std::string text() {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

// Collapses the writer's layout (line breaks, indentation, the blanks
// around atoms) to single blanks, none inside parentheses.
inline std::string compact(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty() && out.back() != '(' && c != ')') out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

class EvalHarness {
public:
    explicit EvalHarness(SchemeBuiltinSet builtins = SchemeBuiltinSet::Game)
        : kernel_(nullptr, "no-init-file-here.sch", builtins) {
        kernel_.setErrorPort(makeStreamPort(errors_.stream(), kPortWrite));
        kernel_.setCurrentOutputPort(makeStreamPort(output_.stream(), kPortWrite));
    }

    SchemeKernel& kernel() { return kernel_; }

    // Evaluates every datum of `text` at top level; the last result.
    SchemeRef eval(const std::string& text) {
        SchemeRef result;
        for (const SchemeRef& datum : readAll(kernel_, text)) result = kernel_.evaluate(datum);
        return result;
    }
    // The last result as the writer prints it, compacted.
    std::string show(const std::string& text) { return compact(written(kernel_, eval(text))); }

    // The evaluation messages reported so far, each as its first line
    // ("**** [033] Illegal number ... car"); each is written twice, around
    // its stack trace, and is listed once.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        std::string text = errors_.text();
        int seen = 0;
        for (std::size_t at = text.find("**** ["); at != std::string::npos;
             at = text.find("**** [", at + 1)) {
            if (seen++ % 2) continue;
            std::size_t end = text.find('\n', at);
            out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        }
        return out;
    }
    std::string errorText() { return errors_.text(); }
    std::string outputText() { return output_.text(); }

private:
    // Declared before the kernel: closed after it is gone.
    MemoryStream errors_;
    MemoryStream output_;
    SchemeKernel kernel_;
};

}  // namespace schemetest
