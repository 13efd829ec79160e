// The talk screens' tables: voices, pictures, question flags and the
// vehicle picker's models.
#include "game/in_game/talk_kinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the functions that turn a talk kind, question id or picker choice into voice names,
// picture names, flags and vehicle names, comparing fixed inputs with literal results. No screen,
// link or simulation is set up, so each test stands alone. Most checks are samples, with inputs
// just outside the tables expected to give an empty string, -1 or false. The voice numbering and
// the picker's names are instead walked in full, because gaps and duplicates show only across a
// whole table.
TEST(TalkKinds, VoiceNames) {
    EXPECT_EQ(talkPartnerVoice(kTalkPolice, 1, 'm'), "police1_mSound");
    EXPECT_EQ(talkPartnerVoice(kTalkOpponent, 5, 'f'), "oponent5_fSound");
    EXPECT_EQ(talkPartnerVoice(kTalkNeighbour, 3, 'm'), "driver3_mSound");
    EXPECT_EQ(talkPartnerVoice(7, 1, 'm'), "");
    EXPECT_EQ(talkPlayerVoice(5, 'm'), "05mSound");
    EXPECT_EQ(talkPlayerVoice(kTalkPickerDecline, 'f'), "24fSound");
    EXPECT_EQ(talkVoiceLetter(1), 'm');
    for (int other : {0, 2, -1}) EXPECT_EQ(talkVoiceLetter(other), 'f');
}

TEST(TalkKinds, PlayerVoiceNumbersFollowEachOtherWithoutGaps) {
    // Questions, agree and decline of one kind end where the next begins;
    // the picker's two lines follow the last kind's.
    int next = 1;
    // The running number starts at 1, and each kind takes its questions plus two more, so one
    // wrong base or count also breaks the check for the kind after it.
    for (int kind = 0; kind < kTalkKinds; ++kind) {
        const TalkKind* k = talkKind(kind);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->voiceBase, next) << kind;
        next = k->voiceBase + k->voiceQuestions + 2;
    }
    EXPECT_EQ(next, kTalkPickerAgree);
}

TEST(TalkKinds, QuestionsButtonsAndFlags) {
    struct Case {
        int id;
        int32_t flag;
        bool button;
    };
    // The ids run from 190 to 205, with 189 and 206 probing just outside. A flag of -1 does not
    // mean the button is missing: 193 has no flag but has a button, while 201 has neither.
    // Questions may share a flag, as 202 and 203 share 64.
    const Case cases[] = {{190, 1, true},   {191, 2, true},  {192, 4, true},  {193, -1, true},
                          {194, 8, true},   {195, 4, true},  {196, 4, true},  {197, -1, true},
                          {198, 32, true},  {199, 16, true}, {200, -1, true}, {201, -1, false},
                          {202, 64, true},  {203, 64, true}, {204, -1, true}, {205, -1, false},
                          {189, -1, false}, {206, -1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(talkQuestionFlag(c.id), c.flag) << c.id;
        EXPECT_EQ(talkQuestionHasButton(c.id), c.button) << c.id;
    }
    // Question indexes count from 0 but picture names count from 1, so index 2 gives "F5n_ask3".
    EXPECT_EQ(talkQuestionId(kTalkNeighbour, 0), 202);
    EXPECT_EQ(talkQuestionPicture(kTalkNeighbour, 2), "F5n_ask3");
    EXPECT_EQ(talkAnswerPicture(kTalkMafia, true), "F5m_ok");
    EXPECT_EQ(talkAnswerPicture(kTalkOpponent, false), "F5o_canc");
    EXPECT_TRUE(talkQuestionBuysVehicle(196));
    EXPECT_TRUE(talkQuestionBuysVehicle(203));
    EXPECT_FALSE(talkQuestionBuysVehicle(202));
}

TEST(TalkKinds, PickerModelsAndPictures) {
    struct Case {
        int model, colour;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, "DAF_TRACTOR1"},
        {10, 2, "URAGAN_TRACTOR3"},
        {14, 3, "GAZEL_LORRY4"},
        {22, 0, "BMW_M5_1"},
        {23, 3, "JEEP_NISSAN_VIOLET"},
        {24, 2, "GAZEL_GRAY_VAN"},
        {25, 1, "JEEP_TOYOTA_BLACK"},
        {26, 3, "CAYMAN4"},
        {27, 0, ""},
        {-1, 0, ""},
        {0, 4, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pickerModelName(c.model, c.colour), c.name) << c.model;
    EXPECT_EQ(pickerPicture("m16", 0, 0), "m16\\Daf1.msk");
    EXPECT_EQ(pickerPicture("m15", 26, 3), "m15\\Cayman4.msk");
    EXPECT_EQ(pickerPicture("m16", 27, 0), "");
    // Every model and colour names a different vehicle.
    std::set<std::string> names;
    // The set drops repeated names, so its size reaches 27 * 4 = 108 only if no two combinations
    // share one.
    for (int m = 0; m < kPickerModels; ++m)
        for (int c = 0; c < kPickerColours; ++c) names.insert(pickerModelName(m, c));
    EXPECT_EQ(names.size(), static_cast<size_t>(kPickerModels * kPickerColours));
}

// Stepping back from 0 must give 26; a bare remainder would not do, since -1 % 27 is -1 in C++.
TEST(TalkKinds, PickerStepsWrap) {
    EXPECT_EQ(pickerStep(0, -1), 26);
    EXPECT_EQ(pickerStep(26, 1), 0);
    EXPECT_EQ(pickerStep(5, 1), 6);
    EXPECT_EQ(pickerStep(5, -1), 4);
}

}  // namespace
