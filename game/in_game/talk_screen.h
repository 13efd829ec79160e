// The talk screens: a dialogue over the still picture of the game with a
// road user the radio found near the truck. The partner greets, the player
// asks one of the kind's questions, the partner names a price, offers
// vehicles or refuses (pictures and recorded voices, no stored text), and
// the player accepts or declines: a bribe or fee paid through the
// simulation, a tow, or a vehicle bought in the picker. F5 or Esc leaves at
// any time.
//
// Each step waits for the voice before it: a state 20 above its shown
// state waits for the player's line to end, then the partner's line plays
// (10 above) and the state shows once that has ended too.
#pragma once

#include <array>
#include <cstdint>

#include "ai/world/ai_ids.h"
#include "game/front_end/game_screen.h"
#include "game/in_game/talk_kinds.h"
#include "game/in_game/talk_link.h"

class Button;
class ControlContainer;
class SoundSource;
class ViewSurface;

enum TalkState : int {
    kTalkGreeting = 0,
    kTalkAsking = 1,
    kTalkPrice = 2,
    kTalkOffer = 3,
    kTalkRefusal = 4,
};
constexpr int kTalkVoiceStep = 10;
constexpr int kTalkWaitStep = 20;
// The greeting and the refusal stay this long.
constexpr double kTalkShowMs = 3000;
// The place text of an offer blinks with this half period.
constexpr double kTalkBlinkMs = 500;
constexpr int kTalkTextColour = 4;

// The fatal report of a racketeer who refuses a deal.
constexpr const char* kMafiaRefusesText = "for Mafia this incorrect situation";

class TalkScreen : public GameScreen {
public:
    TalkScreen(qvView* parent, const SurfaceRect& rect, int kind);

    // Opening with a partner: voices, a fresh set of questions as the
    // simulation allows them, the greeting.
    void openWith(PlayerId partner);
    // Back to the game.
    void leave();

    int filterEvent(const InputEvent& event) override;
    void execute() override;
    void onScreenCommand(int id) override;

    int kind() const { return kind_; }
    int state() const { return state_; }
    PlayerId partner() const { return partner_; }
    double price() const { return price_; }
    int model() const { return model_; }
    int colour() const { return colour_; }
    // Whether the picker has a model the seller sells on show.
    bool offerShown() const { return offerShown_; }
    bool refuses(int questionId) const;
    // The dialogue group's top-left corner.
    int originX() const { return originX_; }
    int originY() const { return originY_; }
    ControlContainer* questions() const { return questions_; }
    ControlContainer* answers() const { return answers_; }
    ControlContainer* picker() const { return picker_; }
    Button* questionButton(int id) const;

private:
    void ask(int id);
    void answer(bool ok);
    void stepModel(int direction);
    void backToQuestions();
    // The timed steps and the steps that wait for a voice.
    void advance();
    void drawState(ViewSurface& s);
    void drawPicker(ViewSurface& s);
    void drawPortraits(ViewSurface& s);
    // A partner the simulation no longer knows ends the talk (true then).
    bool partnerGone();
    void playNow(SoundSource* sound);
    bool voiceEnded() const;
    SoundSource* playerLine(int number) const;

    int kind_;
    const TalkKind& table_;
    PlayerId partner_ = noPlayer();
    int state_ = kTalkGreeting;
    int question_ = 0;
    int32_t flag_ = kTalkGoodbye;
    double price_ = 0;
    double stepTime_ = 0;
    std::array<bool, kTalkQuestionsPerKind> refuses_{};

    std::array<SoundSource*, kTalkPartnerLines> partnerLines_{};
    char playerLetter_ = 'f';
    SoundSource* nowPlaying_ = nullptr;

    int model_ = 0;
    int colour_ = 0;
    int direction_ = 1;
    bool offerShown_ = false;
    TalkOffer offer_;

    int32_t partnerImage_ = -1;
    // Whether the partner-photo slot holds this partner's photo.
    bool partnerPhotoFilled_ = false;
    ControlContainer* dialogue_ = nullptr;
    ControlContainer* questions_ = nullptr;
    ControlContainer* answers_ = nullptr;
    ControlContainer* picker_ = nullptr;
    int originX_ = 0, originY_ = 0;
    Texture* intro_ = nullptr;
    Texture* pricePicture_ = nullptr;
    Texture* refusal_ = nullptr;
    Texture* playerFrame_ = nullptr;
    Texture* partnerFrame_ = nullptr;
};

// F5 or Esc pressed: the talk and radio screens leave.
bool talkLeavesOn(const InputEvent& event);
// Leaving an in-game screen for the game: the still picture released, the
// screen closed, the world the active view, the cursor back where it was
// and the force feedback resumed.
void leaveScreenToWorld(GameScreen& screen);

GameScreen* makeTalkScreen(qvView* parent, const SurfaceRect& rect, int kind);
// The session's talk screen of a kind (null when none is built).
TalkScreen* talkScreen(int kind);
// The radio's talk: opens the kind's screen with the partner; false when
// there is no such screen.
bool openTalkScreen(int kind, PlayerId partner);
// The four talk screens join the in-game screens.
void registerTalkScreens();
