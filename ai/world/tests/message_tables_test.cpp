// Messages, vehicle texts and identities.
#include "ai/world/message_tables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ai/world/message_format.h"
#include "ai/world/tests/data_files_fixture.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_string.h"

namespace {

using namespace testkit;

// Small message, vehicle and identity files are written to a data folder, loaded through
// loadMessagesAndNames, and then checked through the lookups and the world tables. SetUp only
// writes the files; a test starts the load itself, so it can first rewrite or remove a file and
// watch the load fail. Faults raised under faultOf come back as records to compare, while the
// death test makes the same lookup directly and sees the process exit. The tables are global, so
// TearDown empties them before the next test.
class MessageTablesTest : public DataFilesTest {
protected:
    void SetUp() override {
        DataFilesTest::SetUp();
        writeData("ms.sch",
                  {schemeSymbol("stray"), textEntry("not_enough_money", "Not enough money"),
                   textEntry("NOT_ENOUGH_MONEY", "second"), textEntry("X_DAMAGED", "Lost %n%s%.0f%%"),
                   schemeRaw("(AS_LIST \"text\")"), textEntry("LONG", std::string(300, 'x'))});
        writeData("vd.sch", {textEntry("bmw_m5_1", "BMW M5"), schemeRaw("(NUMBERED . 5)")});
        // Olga's words differ in letter case from the other entries, the symbol is no identity,
        // and Pavel has an empty list where the picture number stands.
        writeData("names.sch", {identityEntry({"Ivan", "male", "trucker", 3, {}}),
                                identityEntry({"Olga", "Female", "MAFIA", 4, 1}), schemeSymbol("stray"),
                                schemeRaw("(Pavel male police ())")});
    }
    void TearDown() override {
        worldTables().messages.clear();
        worldTables().vehicleTexts.clear();
        worldTables().identities.clear();
        DataFilesTest::TearDown();
    }
};

TEST_F(MessageTablesTest, MessagesAreFoundByKeyWithoutCase) {
    runs(loadMessagesAndNames);
    // The lone symbol and the repeated key are stored too, so the count is that of the file's
    // entries and a lookup has to pass over what is no pair.
    EXPECT_EQ(worldTables().messages.size(), 6u);
    // The first entry in file order wins, even though the second one matches the letter case of
    // the key exactly.
    EXPECT_STREQ(findMessage("NOT_ENOUGH_MONEY"), "Not enough money");
    // Texts are data: the stray conversions stay as they are.
    EXPECT_EQ(formatMessage(findMessage("x_damaged"), 37.4), "Lost %n%s37%");

    // Both calls return the same buffer, so the second call overwrites the text of the first; a
    // caller that needs both must copy in between.
    const char* first = findMessageWithSuffix("NOT_ENOUGH_MONEY");
    const char* second = findMessageWithSuffix("X_DAMAGED");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "Lost %n%s%.0f%%\n");
    const char* cut = findMessageWithSuffix("LONG");
    // The 300 characters are cut so that the newline and the closing zero still fit; the newline
    // is not what gets lost.
    EXPECT_EQ(std::strlen(cut), kMessageSuffixBuffer - 1);
    EXPECT_EQ(cut[kMessageSuffixBuffer - 2], '\n');
}

TEST_F(MessageTablesTest, MissingMessagesAndTextsThatAreNoStrings) {
    runs(loadMessagesAndNames);
    DataFault fault = faultOf([] { findMessage("NO_SUCH_KEY"); });
    EXPECT_EQ(fault.code, 35);
    EXPECT_EQ(fault.severity, 1);
    EXPECT_EQ(fault.message, "Cannot find message");
    EXPECT_EQ(fault.text1, "NO_SUCH_KEY");
    // Found, but its text is a list.
    fault = faultOf([] { findMessage("as_list"); });
    EXPECT_EQ(fault.code, 2);
    EXPECT_NE(fault.message.find("Illegal Reference Conversion Pair to String"), std::string::npos);
}

using MessageTablesDeathTest = MessageTablesTest;

TEST_F(MessageTablesDeathTest, AMissingMessageOutsideALoadEndsTheProgram) {
    runs(loadMessagesAndNames);
    // The lookup runs in a child process, so its effect is visible here only through the exit code
    // and the log file. The empty pattern accepts whatever it prints.
    EXPECT_EXIT(findMessage("NO_SUCH_KEY"), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Cannot find message NO_SUCH_KEY"), std::string::npos);
}

TEST_F(MessageTablesTest, VehicleTexts) {
    runs(loadMessagesAndNames);
    EXPECT_STREQ(findVehicleText(makeIdentifier("BMW_M5_1")), "BMW M5");
    DataFault fault = faultOf([] { findVehicleText(makeIdentifier("ZIL")); });
    EXPECT_EQ(fault.code, 35);
    EXPECT_EQ(fault.message, "Cannot find vehicle with id");
    EXPECT_EQ(fault.text1, "ZIL");
    fault = faultOf([] { findVehicleText(makeIdentifier("numbered")); });
    EXPECT_NE(fault.message.find("Number to String"), std::string::npos);
}

TEST_F(MessageTablesTest, Identities) {
    runs(loadMessagesAndNames);
    const auto& ids = worldTables().identities;
    // Four entries give three identities: the symbol is skipped here, whereas the message table
    // keeps one.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0]->personName, "Ivan");
    EXPECT_EQ(ids[0]->sex, kSexMale);
    EXPECT_EQ(ids[0]->role, kRoleTrucker);
    EXPECT_EQ(ids[0]->picture, 3);
    EXPECT_EQ(ids[0]->flags, 0);
    EXPECT_EQ(ids[1]->sex, kSexFemale);
    EXPECT_EQ(ids[1]->role, kRoleMafia);
    EXPECT_EQ(ids[1]->flags, 1);
    EXPECT_EQ(ids[2]->personName, "Pavel");
    EXPECT_EQ(ids[2]->role, kRolePolice);
    // An empty list as picture reads as 0, but an entry that ends before the picture is a fault,
    // as the third case below shows.
    EXPECT_EQ(ids[2]->picture, 0);

    struct Case {
        const char* entry;
        const char* message;
        const char* where;
    };
    // One element is wrong per entry, and the fault text must name that element. A quoted "1" is
    // not converted to a number.
    const Case faults[] = {
        {"(Ivan boy trucker 1)", "Unknown sex", "element SEX"},
        {"(Ivan male driver 1)", "Unknown role", "element ROLE"},
        {"(Ivan male trucker)", "NULL dereference", "element PICTURE"},
        {"(Ivan male trucker \"1\")", "Illegal Reference Conversion String to Number", "element PICTURE"},
        {"(Ivan male trucker 1 yes)", "Illegal Reference Conversion Identifier to Number", "element FLAGS"},
        {"(7 male trucker 1)", "Illegal Reference Conversion Number to String", "element NAME"},
    };
    for (const Case& c : faults) {
        dir.write("names.sch", std::string("(") + c.entry + ")");
        const DataFault fault = faultOf(loadMessagesAndNames);
        EXPECT_EQ(fault.severity, 1) << c.entry;
        EXPECT_NE(fault.message.find(c.message), std::string::npos) << c.entry << ": " << fault.message;
        EXPECT_NE(fault.text1.find(std::string("names.sch, identity 0")), std::string::npos) << fault.text1;
        EXPECT_NE(fault.text1.find(c.where), std::string::npos) << c.entry << ": " << fault.text1;
    }
    // names.sch still holds the last faulty entry, so a fault about vd.sch also shows that the
    // vehicle texts are opened before the identities are read.
    platform::removeFile("vd.sch");
    const DataFault missing = faultOf(loadMessagesAndNames);
    EXPECT_EQ(missing.code, 23);
    EXPECT_EQ(missing.text1, "vd.sch");
}

}  // namespace
