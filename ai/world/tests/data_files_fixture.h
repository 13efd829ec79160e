// A world of a few roads loaded from a fresh folder, in which the tests of
// the data files write their files and run the readers as load steps, so a
// fault comes back to the test instead of ending it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ai/world/data_file_reader.h"
#include "ai/world/tests/road_world_fixture.h"
#include "testkit/sim_data_writers.h"

class DataFilesTest : public RoadWorldTest {
protected:
    // A file of one list of entries, in the program's folder (relative
    // names) or the world folder ("ENV/...").
    void writeData(const std::string& name, const std::vector<testkit::SchemeDatum>& entries) {
        dir.write(name, testkit::dataFileText(entries));
    }
    // The fault the step raised; a failure of the test when it ran through.
    DataFault faultOf(const std::function<void()>& step) {
        std::optional<DataFault> fault = tryDataStep(step);
        EXPECT_TRUE(fault.has_value()) << "the step ran through";
        return fault.value_or(DataFault{});
    }
    // An input and the fault a step must raise on it: its code, severity,
    // a part of its message and a part of its texts.
    struct FaultCase {
        const char* input;
        int code;
        int severity;
        const char* message;
        const char* text;
    };
    // For every case: `write` puts its input in place, `step` must raise
    // the case's fault.
    template <size_t N>
    void expectFaults(const FaultCase (&cases)[N], const std::function<void(const std::string&)>& write,
                      const std::function<void()>& step) {
        for (const FaultCase& c : cases) {
            write(c.input);
            const DataFault fault = faultOf(step);
            EXPECT_EQ(fault.code, c.code) << c.input;
            EXPECT_EQ(fault.severity, c.severity) << c.input;
            EXPECT_NE(fault.message.find(c.message), std::string::npos) << c.input << ": " << fault.message;
            EXPECT_NE((fault.text1 + " | " + fault.text2).find(c.text), std::string::npos)
                << c.input << ": " << fault.text1 << " | " << fault.text2;
        }
    }
    // The step runs through; a fault fails the test with its report.
    void runs(const std::function<void()>& step) {
        std::optional<DataFault> fault = tryDataStep(step);
        EXPECT_FALSE(fault.has_value()) << fault->message << " | " << fault->text1 << " | " << fault->text2;
    }
};
