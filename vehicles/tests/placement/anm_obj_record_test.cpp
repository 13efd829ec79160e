// The vehicle object's placement record: its bytes, its reader's checks and
// the player word that outlives a player.
#include "vehicles/placement/anm_obj_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ai/rules/player_accessors.h"
#include "ai/world/player_list.h"
#include "testkit/anm_obj_record_writer.h"

namespace {

// Pins down the 300-byte placement record from both sides: serialiseAnmObjRecord's bytes are
// checked at fixed offsets and against a second writer in the testkit, and readAnmObjRecord has to
// take them back unchanged or refuse them. The reader answers null when it accepts a record and
// something else when it refuses. A model number holds the variant in its thousands and the tech
// index below that, so with a count of 40 the last valid index is 39. The closing test follows the
// player word, which must stop matching once its slot is given to another player.
constexpr int kTechCount = 40;

// Puts the four bytes together lowest first and copies the bits into a float, so the check does
// not depend on the alignment of the offset. The caller must leave four bytes from the offset on.
float floatAt(const std::vector<uint8_t>& b, size_t offset) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(b[offset + i]) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(AnmObjRecord, NoStateGivesTheNewVehicleBlockAtItsOffsets) {
    const AnmObjRecord r(2003, 17, "room_tb_000", translationMatrix(120, -40, 3), noPlayer(), nullptr, 0.25f,
                         0, 0);
    const std::vector<uint8_t> bytes = serialiseAnmObjRecord(r);
    ASSERT_EQ(bytes.size(), 300u);
    // The 49 state words take 196 bytes from offset 48 and end at 244, where the damage begins. In
    // a new vehicle's block, words 9 to 13 and 42 to 48 are 1 and the others 0.
    for (int word = 0; word < 49; ++word) {
        const float expected = (word >= 9 && word < 14) || word >= 42 ? 1.0f : 0.0f;
        EXPECT_EQ(floatAt(bytes, 48 + 4 * word), expected) << "state word " << word;
    }
    EXPECT_EQ(bytes[16], 'r');
    // The name's 11 characters fill bytes 16 to 26, so its terminator is byte 27.
    EXPECT_EQ(bytes[27], 0);
    EXPECT_FLOAT_EQ(floatAt(bytes, 244), 0.25f);
    // The matrix follows the damage at 248 with 12 bytes a row, so row 3, the translation, starts
    // at 248 + 36 = 284.
    EXPECT_FLOAT_EQ(floatAt(bytes, 284), 120.0f);  // translation x
    EXPECT_EQ(bytes[296], 0xff);                   // no player: -1
    EXPECT_EQ(bytes[299], 0xff);

    testkit::AnmObjRecordBytes w;
    w.model = 2003;
    w.number = 17;
    w.room = "room_tb_000";
    w.damage = 0.25f;
    w.matrix = translationMatrix(120, -40, 3);
    // The two writers have to agree on every byte, because the tests below spoil records made by
    // the testkit's writer and count on it having the real layout.
    EXPECT_EQ(testkit::anmObjRecord(w), bytes);
}

TEST(AnmObjRecord, RoundTripKeepsEveryField) {
    float state[kVehicleStateWords];
    // Each word gets its own value, from -3 for word 0 to 21 for word 48, so a shifted or swapped
    // word shows. Halves are exact in a float, which allows the plain equality checks below.
    for (int i = 0; i < kVehicleStateWords; ++i) state[i] = 0.5f * static_cast<float>(i) - 3.0f;
    qvMatrix m = translationMatrix(1, 2, 3);
    // A quarter turn makes rows 0 and 1 differ in sign and position, so a reader that mixed up
    // rows and columns would be caught.
    m.row[0] = qvVector(0, 1, 0);
    m.row[1] = qvVector(-1, 0, 0);
    // Model 5039 splits into variant 5 and tech index 39, the last index below the count of 40.
    const AnmObjRecord r(5039, 499, "room_aa_017", m, noPlayer(), state, 0.75f, 70001, 2);
    AnmObjRecord back;
    ASSERT_EQ(readAnmObjRecord(serialiseAnmObjRecord(r).data(), 300, kTechCount, &back), nullptr);
    EXPECT_EQ(back.model, 5039);
    EXPECT_EQ(back.techIndex(), 39);
    EXPECT_EQ(back.variant(), 5);
    EXPECT_EQ(back.number, 499);
    EXPECT_EQ(back.netId, 70001);
    EXPECT_EQ(back.netRole, 2);
    EXPECT_EQ(back.roomName, "room_aa_017");
    for (int i = 0; i < kVehicleStateWords; ++i) EXPECT_EQ(back.state[static_cast<size_t>(i)], state[i]);
    EXPECT_FLOAT_EQ(back.damage, 0.75f);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(back.matrix.row[row].x, m.row[row].x);
        EXPECT_EQ(back.matrix.row[row].y, m.row[row].y);
        EXPECT_EQ(back.matrix.row[row].z, m.row[row].z);
    }
    EXPECT_TRUE(back.player == noPlayer());
}

TEST(AnmObjRecord, RoomNameKeepsItsTerminator) {
    // 31 characters are the longest name the 32-byte field can hold with its terminator.
    const std::string name31(31, 'n');
    const std::vector<uint8_t> bytes =
        serialiseAnmObjRecord(AnmObjRecord(1, 0, name31, qvMatrix(), noPlayer(), nullptr, 0, 0, 0));
    EXPECT_EQ(bytes[16 + 30], 'n');
    EXPECT_EQ(bytes[16 + 31], 0);
    AnmObjRecord back;
    ASSERT_EQ(readAnmObjRecord(bytes.data(), bytes.size(), kTechCount, &back), nullptr);
    EXPECT_EQ(back.roomName, name31);

    // A longer name is cut to 31 characters, never left unterminated.
    AnmObjRecord longer;
    longer.roomName = std::string(40, 'x');
    const std::vector<uint8_t> cut = serialiseAnmObjRecord(longer);
    EXPECT_EQ(cut[16 + 31], 0);
    EXPECT_EQ(cut[48], 0);  // the state block starts right after
}

TEST(AnmObjRecord, ReaderRefusesDamagedRecords) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        void (*spoil)(testkit::AnmObjRecordBytes&);
    };
    // The entries of the table are plain function pointers, whose lambdas can capture nothing, so
    // the bad number reaches them through this static.
    static float spoilValue;
    // Each entry breaks one rule and leaves the rest valid. Model 40 is variant 0 with the first
    // index past the end, while 6001 has the valid index 1 and can only be refused for its
    // variant.
    const Case cases[] = {
        {"unterminated room", [](testkit::AnmObjRecordBytes& w) { w.room = std::string(32, 'r'); }},
        {"tech index at the count", [](testkit::AnmObjRecordBytes& w) { w.model = kTechCount; }},
        {"negative model", [](testkit::AnmObjRecordBytes& w) { w.model = -1; }},
        {"variant 6", [](testkit::AnmObjRecordBytes& w) { w.model = 6001; }},
        {"matrix", [](testkit::AnmObjRecordBytes& w) { w.matrix.row[3].y = spoilValue; }},
        {"state", [](testkit::AnmObjRecordBytes& w) { w.state[20] = spoilValue; }},
        {"damage", [](testkit::AnmObjRecordBytes& w) { w.damage = spoilValue; }},
    };
    for (float bad : {nan, inf}) {
        spoilValue = bad;
        for (const Case& c : cases) {
            testkit::AnmObjRecordBytes w;
            w.model = 5002;
            w.room = "room_tb_000";
            c.spoil(w);
            const std::vector<uint8_t> bytes = testkit::anmObjRecord(w);
            AnmObjRecord out;
            // A mark that shows whether the reader writes into its output before it has finished
            // checking.
            out.number = 77;
            EXPECT_NE(readAnmObjRecord(bytes.data(), bytes.size(), kTechCount, &out), nullptr) << c.what;
            EXPECT_EQ(out.number, 77) << c.what << ": a refused record leaves the output alone";
        }
    }
    testkit::AnmObjRecordBytes good;
    good.model = 5002;
    std::vector<uint8_t> bytes = testkit::anmObjRecord(good);
    AnmObjRecord out;
    // The same kind of record, left unspoiled, is accepted, so the refusals above come from the
    // spoiling. After this the length alone is wrong, at 299 and 301 bytes: it must be exactly
    // 300.
    EXPECT_EQ(readAnmObjRecord(bytes.data(), bytes.size(), kTechCount, &out), nullptr);
    EXPECT_NE(readAnmObjRecord(bytes.data(), 299, kTechCount, &out), nullptr);
    EXPECT_NE(readAnmObjRecord(nullptr, 300, kTechCount, &out), nullptr);
    bytes.push_back(0);
    EXPECT_NE(readAnmObjRecord(bytes.data(), bytes.size(), kTechCount, &out), nullptr);
}

TEST(AnmObjRecord, PlayerWordNamesTheLivePlayerAndGoesStaleWithIt) {
    clearPlayers();
    addPlayer("first");
    const PlayerId second = addPlayer("second").selfId;
    // The word has the slot in its low 16 bits and the low 16 bits of the generation above them:
    // slot 1 with generation 3 would be 0x00030001. No player is -1, all bits set.
    const int32_t word = storedPlayerWord(second);
    EXPECT_EQ(word & 0xffff, second.slot);
    EXPECT_EQ(static_cast<uint32_t>(word) >> 16, second.generation & 0xffff);
    EXPECT_EQ(storedPlayerWord(noPlayer()), -1);
    EXPECT_TRUE(playerFromStoredWord(-1) == noPlayer());

    AnmObjRecord r;
    r.player = second;
    AnmObjRecord back;
    ASSERT_EQ(readAnmObjRecord(serialiseAnmObjRecord(r).data(), 300, kTechCount, &back), nullptr);
    EXPECT_TRUE(back.player == second);
    EXPECT_NE(findPlayerRecord(back.player), nullptr);

    // The slot taken by a newer player: the old word is stale.
    erasePlayer(second);
    // The new player gets the freed slot, so only the generation in the word tells the two apart.
    // The old word must not lead to the newcomer: its lookup gives null and its flags are 0.
    const PlayerId third = addPlayer("third").selfId;
    EXPECT_EQ(third.slot, second.slot);
    const PlayerId stale = playerFromStoredWord(word);
    EXPECT_FALSE(stale == third);
    EXPECT_EQ(findPlayerRecord(stale), nullptr);
    EXPECT_EQ(checkPlayerId(stale), 0u);
    clearPlayers();
}

}  // namespace
