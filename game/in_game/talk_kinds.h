// What the four talk screens differ in: the partner each talks to (police,
// racketeers, a competing driver, any other driver), the questions the
// player may ask with the deal each hands to the simulation, the pictures
// of the dialogue, and the recorded voices of both sides. Beside them the
// vehicle picker's 27 models in their four colours. Everything here is a
// table or a name built from one; the screen itself is in talk_screen.h.
#pragma once

#include <cstdint>
#include <string>

constexpr int kTalkKinds = 4;
constexpr int kTalkPolice = 0;
constexpr int kTalkMafia = 1;
constexpr int kTalkOpponent = 2;
constexpr int kTalkNeighbour = 3;

// Question ids run from 190 to 205, four per kind; a kind with three
// questions leaves its fourth id without a button.
constexpr int kTalkFirstQuestion = 190;
constexpr int kTalkQuestionIds = 16;
constexpr int kTalkQuestionsPerKind = 4;
// The flag of a question that only says goodbye (and of the ids without a
// button).
constexpr int32_t kTalkGoodbye = -1;
// The questions that open the vehicle picker and the one that orders a tow.
constexpr int kTalkMafiaVehicleQuestion = 196;
constexpr int kTalkNeighbourTowQuestion = 202;
constexpr int kTalkNeighbourVehicleQuestion = 203;
// The competing driver's deal whose acceptance also ends the talk, and the
// flag the neighbour's tow carries.
constexpr int32_t kTalkFlagEndsTalk = 16;
constexpr int32_t kTalkFlagTow = 64;

// The answer and picker controls.
constexpr int kTalkOk = 206;
constexpr int kTalkCancel = 207;
constexpr int kTalkNextModel = 120;
constexpr int kTalkPreviousModel = 121;
constexpr int kTalkNextColour = 122;

struct TalkKind {
    char letter;             // of the kind's picture names
    const char* voice;       // prefix of the partner's voices
    const char* dialogue;    // the dialogue group's mask
    const char* intro;       // shown while the partner greets
    const char* price;       // the partner names a price
    const char* refusal;     // the partner refuses (null: never)
    const char* playerSide;  // portrait frames
    const char* partnerSide;
    // The player's voice numbers: questions base to base + 3, agreeing
    // base + q, declining base + q + 1.
    int voiceBase;
    int voiceQuestions;
    bool picker;  // the kind sells vehicles
};
// The kind's row; null outside 0 to 3.
const TalkKind* talkKind(int kind);

// The flag of a question id (the goodbye flag outside 190 to 205).
int32_t talkQuestionFlag(int id);
// The kind's i-th question id (i = 0 to 3) and whether it has a button.
int talkQuestionId(int kind, int i);
bool talkQuestionHasButton(int id);
// Whether the question opens the vehicle picker.
bool talkQuestionBuysVehicle(int id);
// The button pictures of a question ("F5p_ask1" ...), of OK and Cancel.
std::string talkQuestionPicture(int kind, int i);
std::string talkAnswerPicture(int kind, bool ok);

// The partner's line n (1 to 5) for the voice letter: "police1_mSound".
constexpr int kTalkPartnerLines = 5;
std::string talkPartnerVoice(int kind, int line, char letter);
// The player's numbered line: "05mSound".
std::string talkPlayerVoice(int number, char letter);
// The picker's agree and decline lines.
constexpr int kTalkPickerAgree = 23;
constexpr int kTalkPickerDecline = 24;
// 'm' for the voice field 1, 'f' for anything else.
char talkVoiceLetter(int32_t voiceField);

// ---- the vehicle picker

constexpr int kPickerModels = 27;
constexpr int kPickerColours = 4;
// The model's picture name ("Daf"), null outside 0 to 26.
const char* pickerPictureStem(int model);
// The picture of a model in a colour (0 to 3) under the folder: "m16\Daf1.msk".
std::string pickerPicture(const char* folder, int model, int colour);
// The model name the simulation knows: "DAF_TRACTOR1"; "" outside the
// table.
std::string pickerModelName(int model, int colour);
// One step forward or back, wrapping within 0 to 26.
int pickerStep(int model, int direction);
