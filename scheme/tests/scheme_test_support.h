// Shared helpers of the interpreter's tests: a recorder of reports, and
// reading and writing data through real file ports in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "scheme/scheme_writer.h"
#include "testkit/scheme_writer.h"
#include "testkit/temp_dir.h"

namespace schemetest {

struct Report {
    int number;
    int severity;
    std::string text;
};

// Records every report while it lives; the log is off meanwhile.
class ReportRecorder {
public:
    ReportRecorder() {
        previousLog_ = schemeLog;
        schemeLog = nullptr;
        active() = this;
        previous_ = setSchemeErrorCallback(&ReportRecorder::record);
    }
    ~ReportRecorder() {
        setSchemeErrorCallback(previous_);
        active() = nullptr;
        schemeLog = previousLog_;
    }
    const std::vector<Report>& reports() const { return reports_; }
    void clear() { reports_.clear(); }
    // The first texts of the syntax errors (what went wrong, no position).
    std::vector<std::string> syntaxErrors() const {
        std::vector<std::string> out;
        for (const Report& r : reports_) {
            if (r.number != kMsgSyntaxError) continue;
            std::string t = r.text;
            std::size_t at = t.find("Syntax error ");
            t = at == std::string::npos ? t : t.substr(at + 13);
            std::size_t end = t.find(" (");
            std::size_t end2 = t.find(" \n");
            if (end2 < end) end = end2;
            out.push_back(t.substr(0, end));
        }
        return out;
    }

private:
    static ReportRecorder*& active() {
        static ReportRecorder* recorder = nullptr;
        return recorder;
    }
    static int record(int number, int severity, const char* text) {
        if (active()) active()->reports_.push_back({number, severity, text});
        return 0;
    }
    std::vector<Report> reports_;
    SchemeErrorCallback previous_ = nullptr;
    std::FILE* previousLog_ = nullptr;
};

// Every datum of `text`, read through a file port one call at a time until
// the end of input (at most `limit` calls).
inline std::vector<SchemeRef> readAll(SchemeKernel& kernel, const std::string& text, int limit = 100) {
    testkit::TempDir dir;
    std::string path = dir.write("data.sch", text);
    SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
    std::vector<SchemeRef> data;
    for (int i = 0; i < limit; ++i) {
        SchemeRef datum = readDatum(kernel, port);
        if (datum.isNull() && port->atEnd()) break;
        data.push_back(datum);
    }
    return data;
}

// The first datum of `text`.
inline SchemeRef readFirst(SchemeKernel& kernel, const std::string& text) {
    testkit::TempDir dir;
    std::string path = dir.write("data.sch", text);
    SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
    return readDatum(kernel, port);
}

// What the writer makes of `value`.
inline std::string written(SchemeKernel& kernel, const SchemeRef& value) {
    testkit::TempDir dir;
    std::string path = dir.file("out.sch");
    {
        SchemePortPtr port = makeFilePort(path.c_str(), kPortWrite);
        writeToPort(kernel, value, port);
    }
    return dir.read("out.sch");
}

}  // namespace schemetest
