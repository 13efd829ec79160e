// The talk screens' tables.
#include "game/in_game/talk_kinds.h"

#include <cstdio>

namespace {

// Fixed tables of the four talks and of the vehicle picker, with the lookups that turn an index or
// a question id into a flag, a picture name or a sound name. The kind indexes this table directly,
// so the rows must stay in the order of the kind constants. Question ids map to a kind and a
// position by 190 + 4 * kind + i, and the flag table follows the same layout. Names are built anew
// on each call, and nothing here changes after start-up.
constexpr TalkKind kKinds[kTalkKinds] = {
    {'p', "police", "BackF5pol.msk", "F5p_ans_whats.txr", "F5p_ans_cost.txr", nullptr, "F5p_player.txr",
     "F5p_pol.txr", 1, 4, false},
    {'m', "mafia", "BackF5maf.msk", "F5m_ans_hell.txr", "F5m_ans_cost.txr", nullptr, "F5m_player.txr",
     "F5m_maf.txr", 7, 4, true},
    {'o', "oponent", "BackF5opp.msk", "F5o_ans_probl.txr", "F5o_ans_cost.txr", "F5o_ans_noway.txr",
     "F5o_player.txr", "F5o_opp.txr", 13, 3, false},
    {'n', "driver", "BackF5nei.msk", "F5n_ans_need.txr", "F5n_ans_cost.txr", "F5n_ans_nochan.txr",
     "F5n_player.txr", "F5n_nei.txr", 18, 3, true},
};

// By id from 190: police 190-193, racketeers 194-197, competing driver
// 198-201, neighbour 202-205.
constexpr int32_t kFlags[kTalkQuestionIds] = {1, 2, 4, -1, 8, 4, 4, -1, 32, 16, -1, -1, 64, 64, -1, -1};
// Ids 201 and 205 have no button.
constexpr int kNoButtonA = 201;
// Both are the fourth id of a kind with three questions: 190 + 4 * 2 + 3 = 201 and 190 + 4 * 3 + 3
// = 205.
constexpr int kNoButtonB = 205;

struct PickerModel {
    const char* picture;
    // The stem the colour number follows, or one name per colour.
    const char* stem;
    // Read only when stem is null; the rows with a stem leave these null.
    const char* byColour[kPickerColours];
};

// The row number is the model index, so a row's picture and its simulation name must stay
// together.
constexpr PickerModel kModels[kPickerModels] = {
    {"Daf", "DAF_TRACTOR", {}},
    {"Freightliner", "FREIGHTLINER_TRACTOR", {}},
    {"International", "INTERNATIONAL_TRACTOR", {}},
    {"Kamaz", "KAMAZ_TRACTOR", {}},
    {"Kenworth", "KENWORTH_TRACTOR", {}},
    {"Mack", "MACK_TRACTOR", {}},
    {"Mercedes", "MERCEDES_TRACTOR", {}},
    {"Peterbilt", "PETERBILT_TRACTOR", {}},
    {"Renault", "RENAULT_TRACTOR", {}},
    {"Scania", "SCANIA_TRACTOR", {}},
    {"Storm", "URAGAN_TRACTOR", {}},
    {"Volvo", "VOLVO_TRACTOR", {}},
    {"Zil", "ZIL_TRACTOR", {}},
    {"DafR", "DAF_LORRY", {}},
    {"Sobol", "GAZEL_LORRY", {}},
    {"KamazR", "KAMAZ_LORRY", {}},
    {"MercedesR", "MERCEDES_LORRY", {}},
    {"RenaultR", "RENAULT_LORRY", {}},
    {"ScaniaR", "SCANIA_LORRY", {}},
    {"StormR", "STORM_LORRY", {}},
    {"VolvoR", "VOLVO_LORRY", {}},
    {"ZilR", "ZIL_LORRY", {}},
    {"BmwM5", "BMW_M5_", {}},
    {"Patrol",
     nullptr,
     {"JEEP_NISSAN_GREEN", "JEEP_NISSAN_BLACK", "JEEP_NISSAN_WHITE", "JEEP_NISSAN_VIOLET"}},
    {"Gazelle", nullptr, {"GAZEL_BLUE_VAN", "GAZEL_GREEN_VAN", "GAZEL_GRAY_VAN", "GAZEL_RED_VAN"}},
    {"Toyota", nullptr, {"JEEP_TOYOTA_GREEN", "JEEP_TOYOTA_BLACK", "JEEP_TOYOTA_PINK", "JEEP_TOYOTA_BROWN"}},
    {"Cayman", nullptr, {"CAYMAN1", "CAYMAN2", "CAYMAN3", "CAYMAN4"}},
};

bool validColour(int colour) {
    return colour >= 0 && colour < kPickerColours;
}

}  // namespace

// The row has static storage, so a caller may keep the pointer or a reference for good.
const TalkKind* talkKind(int kind) {
    return kind >= 0 && kind < kTalkKinds ? &kKinds[kind] : nullptr;
}

// Id 203 gives index 13 and flag 64. Flags repeat: 202 and 203 both carry 64, and 192, 195 and 196
// all carry 4, so a flag alone does not identify the question.
int32_t talkQuestionFlag(int id) {
    const int i = id - kTalkFirstQuestion;
    return i >= 0 && i < kTalkQuestionIds ? kFlags[i] : kTalkGoodbye;
}

// Not range-checked; kind 1 with i = 2 gives 196.
int talkQuestionId(int kind, int i) {
    return kTalkFirstQuestion + kTalkQuestionsPerKind * kind + i;
}

bool talkQuestionHasButton(int id) {
    return id >= kTalkFirstQuestion && id < kTalkFirstQuestion + kTalkQuestionIds && id != kNoButtonA &&
           id != kNoButtonB;
}

bool talkQuestionBuysVehicle(int id) {
    return id == kTalkMafiaVehicleQuestion || id == kTalkNeighbourVehicleQuestion;
}

std::string talkQuestionPicture(int kind, int i) {
    const TalkKind* k = talkKind(kind);
    if (!k) return "";
    return std::string("F5") + k->letter + "_ask" + std::to_string(i + 1);
}

std::string talkAnswerPicture(int kind, bool ok) {
    const TalkKind* k = talkKind(kind);
    if (!k) return "";
    return std::string("F5") + k->letter + (ok ? "_ok" : "_canc");
}

std::string talkPartnerVoice(int kind, int line, char letter) {
    const TalkKind* k = talkKind(kind);
    if (!k) return "";
    char name[64];
    std::snprintf(name, sizeof name, "%s%d_%cSound", k->voice, line, letter);
    return name;
}

std::string talkPlayerVoice(int number, char letter) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d%cSound", number, letter);
    return name;
}

char talkVoiceLetter(int32_t voiceField) {
    return voiceField == 1 ? 'm' : 'f';
}

const char* pickerPictureStem(int model) {
    return model >= 0 && model < kPickerModels ? kModels[model].picture : nullptr;
}

std::string pickerPicture(const char* folder, int model, int colour) {
    const char* stem = pickerPictureStem(model);
    if (!stem || !validColour(colour)) return "";
    return std::string(folder) + "\\" + stem + std::to_string(colour + 1) + ".msk";
}

// Colours count from 0 but numbered names from 1, so colour 3 appends "4"; rows without a stem
// take the listed name unchanged.
std::string pickerModelName(int model, int colour) {
    if (model < 0 || model >= kPickerModels || !validColour(colour)) return "";
    const PickerModel& m = kModels[model];
    if (m.stem) return m.stem + std::to_string(colour + 1);
    return m.byColour[colour];
}

// The second modulo is needed because the remainder of a negative number is negative in C++: from
// 0 backwards, -1 % 27 is -1, and adding 27 gives 26. A direction of 0 steps forward.
int pickerStep(int model, int direction) {
    const int next = model + (direction < 0 ? -1 : 1);
    return (next % kPickerModels + kPickerModels) % kPickerModels;
}
