// The sample world's messages as a person reads them beside the readouts
// they speak of.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ai/world/message_format.h"
#include "render/font.h"
#include "testkit/sample_font.h"
#include "testkit/sample_messages.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"

namespace {

// The text of one key of the sample world's "ms.sch", as the data file
// holds it: (KEY . "text").
std::string messageOf(const std::string& key) {
    const std::string head = "(" + key + " . \"";
    for (const testkit::SchemeDatum& d : testkit::simWorldMessages())
        if (d.text.compare(0, head.size(), head) == 0)
            return d.text.substr(head.size(), d.text.size() - head.size() - 2);
    return {};
}

// The cash readouts print the cash cut to whole dollars ("$%d").
int cashReadout(double cash) {
    return static_cast<int>(cash);
}

// The pager's payment line names the sum that the cash grew by: its whole
// dollars are what the readouts show gained from a cash of whole dollars,
// and its cents are the rest of it. Pays as the delivery cuts them, to
// whole cents, just above and below half a dollar.
TEST(SimWorldMessages, ThePaymentLineShowsWhatTheCashGained) {
    const std::string made = messageOf("YOU_MADE");
    ASSERT_FALSE(made.empty());
    for (const double pay : {1586.75, 1586.5, 1586.49, 2408.0, 0.99}) {
        SCOPED_TRACE(pay);
        const std::string line = formatMessage(made.c_str(), pay);
        double shown = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "You made $%lf", &shown), 1) << line;
        EXPECT_DOUBLE_EQ(shown, pay) << line;
        const double cash = 40000.0;
        EXPECT_EQ(cashReadout(cash + pay) - cashReadout(cash), static_cast<int>(shown)) << line;
    }
}

// The pager shows 247 pixels of a line in "matrix.fon" and, for a longer
// line, only its tail: a line that does not fit loses its start. Every text
// of the sample world's two message tables fits (each figure filled in five
// digits and cents, each name as long as a town's), so no line a person is
// paged with is cut.
TEST(SimWorldMessages, EveryTextFitsThePagersWindow) {
    constexpr int kPagerTextWidth = 247;
    testkit::TempDir dir;
    const std::vector<uint8_t> bytes = testkit::sampleMenuFont();
    const std::string path =
        dir.write("matrix.fon", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto font = loadFont(path);
    ASSERT_TRUE(font);
    std::vector<std::string> texts;
    std::istringstream table(testkit::sampleMessagesText());
    for (std::string line; std::getline(table, line);)
        if (line.size() > 2) texts.push_back(line.substr(1, line.size() - 2));
    for (const testkit::SchemeDatum& d : testkit::simWorldMessages()) {
        const size_t open = d.text.find('"'), close = d.text.rfind('"');
        if (open != std::string::npos && close > open)
            texts.push_back(d.text.substr(open + 1, close - open - 1));
    }
    ASSERT_GT(texts.size(), 100u);
    const std::regex figure("%[-+ #0-9.]*[dfgeuxi]"), name("%s"), letter("%c");
    for (const std::string& text : texts) {
        std::string filled = std::regex_replace(text, figure, "88888.88");
        filled = std::regex_replace(filled, name, "TOWN_BB");
        filled = std::regex_replace(filled, letter, "R");
        EXPECT_LE(font->textWidth(filled.c_str()), kPagerTextWidth) << filled;
    }
}

}  // namespace
