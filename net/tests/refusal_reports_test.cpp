// Refusals from other stations: a few reports a second per station, and
// one line for the rest once the second is over.
#include "net/refusal_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_hooks.h"

namespace {

std::vector<std::string> lines;
void record(const char* text, long number) {
    lines.push_back(std::string(text) + " " + std::to_string(number));
}

class RefusalReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        lines.clear();
        net::setWarningHook(record);
    }
    void TearDown() override { net::setWarningHook(nullptr); }
    RefusalReports reports;
};

TEST_F(RefusalReportsTest, AFewASecondThenOneLineForTheRest) {
    for (int i = 0; i < 1000; ++i) reports.refused(3, "Network message refused", 1, 1, 10 + i * 0.5);
    reports.refused(4, "Bad packed message refused", 77, 1, 300);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Network message refused 1", "Network message refused 1",
                                        "Network message refused 1", "Bad packed message refused 77"}));
    reports.flush(900);  // no second is over yet
    EXPECT_EQ(lines.size(), 4u);
    reports.flush(1010);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back(), "997 more refused from station 3 0");
    reports.flush(5000);  // station 4 had nothing held back
    EXPECT_EQ(lines.size(), 5u);
}

TEST_F(RefusalReportsTest, CountedDropsAndANewSecond) {
    // One report for a batch of 500 dropped at once; the rest is held.
    reports.refused(2, "Network message refused", 5, 500, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"Network message refused 5"});
    // The next second's first refusal writes the held count first.
    reports.refused(2, "Network message refused", 5, 1, 1500);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Network message refused 5", "499 more refused from station 2 0",
                                        "Network message refused 5"}));
}

}  // namespace
