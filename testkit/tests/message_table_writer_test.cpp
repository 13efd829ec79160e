// The message table writer against the engine's reader.
#include "testkit/message_table_writer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/warning_log.h"

namespace {

TEST(MessageTableWriter, TheReaderGetsEveryByteBack) {
    const std::string arrows = "\x82\x80\x83\x81";
    // The ids leave gaps. Quotes and backslashes need escaping to survive, and the bytes above
    // 0x7F must come through unchanged.
    const std::string table =
        testkit::messageTable({{3, "OK"}, {5, "say \"yes\" \\ no"}, {7, arrows}, {9, "\xe0\xff"}});
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(table.data(), 1, table.size(), file);
    // Writing leaves the position at the end, and C requires a reposition between writing and
    // reading one stream.
    std::rewind(file);
    loadMessages(file);
    std::fclose(file);
    EXPECT_STREQ(messageText(3), "OK");
    EXPECT_STREQ(messageText(5), "say \"yes\" \\ no");
    EXPECT_EQ(std::string(messageText(7)), arrows);
    EXPECT_EQ(std::string(messageText(9)), "\xe0\xff");
    const char* gap = messageText(4);
    EXPECT_TRUE(!gap || !*gap);  // a gap stays empty
    // Id 10 lies past the last entry, 9, and must give null, whereas the gap at 4 may be null or
    // empty.
    EXPECT_EQ(messageText(10), nullptr);
    loadMessages(nullptr);
}

}  // namespace
