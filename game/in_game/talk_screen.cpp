// The talk screens.
#include "game/in_game/talk_screen.h"

#include <cmath>
#include <string>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/control_measures.h"
#include "engine/warning_log.h"
#include "game/app/checked_message.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/screen_factories.h"
#include "game/in_game/settings_page_layout.h"
#include "game/in_game/tow_service.h"
#include "game/world/game_world.h"
#include "platform/window_messages.h"
#include "render/texture.h"
#include "sound/sound_source.h"

namespace {

// Runs a talk as a small state machine over three groups of controls: the questions, the OK and
// Cancel answers, and the vehicle picker. openWith() starts the greeting, ask() and answer() react
// to the buttons, and execute() moves the state on by time or by the end of a voice and then draws
// what belongs to it. A question goes through a wait state (the player's voice) and a voice state
// (the partner's reply) before its price, offer or refusal settles. Deals, sounds, photos and the
// clock are all reached through talkLink().
constexpr int kTalkKeyF5 = 116;

// The places of the controls, relative to their groups.
constexpr int kQuestionX = 11;
constexpr int kQuestionY[kTalkQuestionsPerKind] = {205, 250, 295, 340};
// The same heights as the second and third questions; the two groups are not enabled together.
constexpr int kOkY = 250, kCancelY = 295;
constexpr const char* kPickerMask = "BackF5tru.msk";
struct PickerButton {
    const char* picture;
    int id, x, y;
};
constexpr PickerButton kPickerButtons[] = {
    {"F5tr_ok", kTalkOk, 59, 356},           {"F5tr_canc", kTalkCancel, 141, 356},
    {"F5tr_l", kTalkPreviousModel, 35, 84},  {"F5tr_r", kTalkNextModel, 225, 84},
    {"F5tr_col", kTalkNextColour, 106, 186},
};

// The pictures and texts, relative to the dialogue group.
constexpr int kAnswerPictureX = 132, kAnswerPictureY = 20;
constexpr int kPriceX = 170, kPriceY = 75;
constexpr int kModelX = 60, kModelY = 18;
constexpr int kOfferNameX = 103, kOfferNameY = 235;
constexpr int kOfferFiguresX = 143;
constexpr int kOfferSecondY = 255, kOfferMassY = 275, kOfferPlaceY = 295, kOfferPriceY = 335;
constexpr int kPartnerFrameX = 19, kPartnerFrameY = 20;
constexpr int kPlayerFrameX = 149, kPlayerFrameY = 90;
// A photo sits this far inside its frame.
constexpr int kPhotoInset = 6;

std::string inFolder(const char* name) {
    return std::string(pictureFolder()) + "\\" + name;
}

// A null name is normal: the police and the racketeers have no refusal picture. The drawing code
// tests for a null texture.
Texture* folderTexture(const char* name) {
    return name ? findTexture(inFolder(name).c_str()) : nullptr;
}

// The truck pictures lie in the folder without the underscore.
const char* truckFolder() {
    return displayPixelMode() == 2 ? "m15" : "m16";
}

// Null is accepted because picker_ exists only for the kinds that sell vehicles.
void setEnabled(Control* control, bool enabled) {
    if (control) control->disabled = enabled ? 0 : 1;
}

}  // namespace

// The kind must be 0 to 3, because its row is dereferenced without a test; makeTalkScreen checks
// it first.
TalkScreen::TalkScreen(qvView* parent, const SurfaceRect& rect, int kind)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()),
      kind_(kind),
      table_(*talkKind(kind)) {
    setCursor(newMenuCursor());
    const std::string dialogueName = inFolder(table_.dialogue);
    Mask* lastMask = findMask(dialogueName.c_str());
    auto dialogue = makeGroup(kPanelMask, dialogueName.c_str());

    auto questions = makeGroup(kPanelNoPicture, nullptr);
    for (int i = 0; i < kTalkQuestionsPerKind; ++i) {
        const int id = talkQuestionId(kind, i);
        // Ids 201 and 205 get no button, so questionButton() returns null for them and callers
        // must allow for it.
        if (!talkQuestionHasButton(id)) continue;
        auto button = makeTextureButton(talkQuestionPicture(kind, i).c_str(), id);
        placeControl(*button, kQuestionX, kQuestionY[i]);
        questions->addChild(std::move(button), questions->lastChild());
    }
    questions->fitToContent();
    auto answers = makeGroup(kPanelNoPicture, nullptr);
    auto ok = makeTextureButton(talkAnswerPicture(kind, true).c_str(), kTalkOk);
    placeControl(*ok, kQuestionX, kOkY);
    answers->addChild(std::move(ok));
    auto cancel = makeTextureButton(talkAnswerPicture(kind, false).c_str(), kTalkCancel);
    placeControl(*cancel, kQuestionX, kCancelY);
    answers->addChild(std::move(cancel), answers->lastChild());
    answers->fitToContent();
    // The groups have been handed to the dialogue here, so later code must use the pointers
    // addChild returns, not the moved-from locals.
    questions_ = dialogue->addChild(std::move(questions));
    answers_ = dialogue->addChild(std::move(answers), questions_);
    dialogue->measure();
    dialogue_ = panel.addChild(std::move(dialogue));

    if (table_.picker) {
        const std::string pickerName = inFolder(kPickerMask);
        lastMask = findMask(pickerName.c_str());
        auto picker = makeGroup(kPanelMask, pickerName.c_str());
        for (const PickerButton& b : kPickerButtons) {
            auto button = makeTextureButton(b.picture, b.id);
            placeControl(*button, b.x, b.y);
            picker->addChild(std::move(button), picker->lastChild());
        }
        picker->measure();
        picker_ = panel.addChild(std::move(picker), dialogue_);
    }

    // Centred on the display by the last dialogue mask loaded (the picker's
    // for the kinds that sell): both groups share the corner.
    int w = 0, h = 0;
    if (lastMask) maskSizeOf(lastMask, w, h);
    // With a width of 800 and a mask 300 wide the corner lies at (800 - 300) / 2 = 250. Without a
    // mask w and h stay 0 and the corner falls on the middle of the screen.
    originX_ = (width() - w) / 2;
    originY_ = (height() - h) / 2;
    placeControl(*dialogue_, originX_, originY_);
    if (picker_) placeControl(*picker_, originX_, originY_);
    setEnabled(questions_, false);
    setEnabled(answers_, false);
    setEnabled(picker_, false);

    intro_ = folderTexture(table_.intro);
    pricePicture_ = folderTexture(table_.price);
    refusal_ = folderTexture(table_.refusal);
    playerFrame_ = folderTexture(table_.playerSide);
    partnerFrame_ = folderTexture(table_.partnerSide);
}

Button* TalkScreen::questionButton(int id) const {
    return questions_ ? dynamic_cast<Button*>(questions_->findById(id)) : nullptr;
}

// False for an id of another kind. For the racketeers, id 196 gives 196 - 194 = 2, the third
// entry.
bool TalkScreen::refuses(int questionId) const {
    const int i = questionId - talkQuestionId(kind_, 0);
    return i >= 0 && i < kTalkQuestionsPerKind && refuses_[static_cast<size_t>(i)];
}

SoundSource* TalkScreen::playerLine(int number) const {
    return talkLink().findSound(talkPlayerVoice(number, playerLetter_));
}

// A missing sound is stored as null too. voiceEnded() then reports true at once, so the talk moves
// on instead of waiting for a voice that never plays.
void TalkScreen::playNow(SoundSource* sound) {
    nowPlaying_ = sound;
    if (sound) talkLink().play(*sound);
}

bool TalkScreen::voiceEnded() const {
    return !nowPlaying_ || !talkLink().playing(*nowPlaying_);
}

// Not a plain query: when the partner is gone it also closes the screen, so callers must return at
// once on true.
bool TalkScreen::partnerGone() {
    if (talkLink().present(partner_)) return false;
    leave();
    return true;
}

// Resets the state of the previous talk, since the same screen object serves one opening after
// another. The picker's model and colour are not reset, so it resumes where it was left.
void TalkScreen::openWith(PlayerId partner) {
    TalkLink& link = talkLink();
    open();
    partner_ = partner;
    if (partnerGone()) return;
    const char partnerLetter = talkVoiceLetter(link.voiceOf(partner));
    for (int n = 0; n < kTalkPartnerLines; ++n)
        partnerLines_[static_cast<size_t>(n)] = link.findSound(talkPartnerVoice(kind_, n + 1, partnerLetter));
    playNow(partnerLines_[0]);
    // The player's voice follows the player of the vehicle being driven, while the deals below are
    // made for the current player.
    playerLetter_ = talkVoiceLetter(link.voiceOf(link.vehicleOwner()));

    state_ = kTalkGreeting;
    question_ = 0;
    flag_ = kTalkGoodbye;
    // Must be cleared before the loop, which only ever sets entries to true; an old refusal would
    // otherwise carry over to the new partner.
    refuses_ = {};
    stepTime_ = link.now();
    setEnabled(picker_, false);
    setEnabled(answers_, false);
    setEnabled(questions_, false);

    const PlayerId player = link.currentPlayer();
    for (int i = 0; i < kTalkQuestionsPerKind; ++i) {
        const int id = talkQuestionId(kind_, i);
        Button* button = questionButton(id);
        if (!button) continue;
        // The only place a question button is enabled again. ask() disables each one it takes, so
        // a question can be asked once per talk.
        setEnabled(button, true);
        const int32_t flag = talkQuestionFlag(id);
        // A goodbye involves no deal, so its button stays enabled without asking the simulation.
        if (flag == kTalkGoodbye) continue;
        if (talkQuestionBuysVehicle(id)) {
            TalkOffer none;
            // A null model asks only whether this partner sells to the player at all; 3 means no
            // sale, so the question is withdrawn.
            if (link.prepareVehicleDelivery(player, partner, nullptr, none) == 3) setEnabled(button, false);
            continue;
        }
        double sum = 0;
        // Answer 1 withdraws the question. Answer 2 leaves it open to be asked, but marks it so
        // that ask() leads to a refusal. The sum is dropped here because ask() queries it again.
        const int answer = link.queryBribeSum(player, partner, static_cast<uint32_t>(flag), sum);
        if (answer == 1) setEnabled(button, false);
        if (answer == 2) refuses_[static_cast<size_t>(i)] = true;
    }

    partnerImage_ = link.imageOf(partner);
    // Only these two kinds use the shared photo slot; the others leave it untouched. The result is
    // kept because a failed copy leaves someone else's photo in the slot.
    partnerPhotoFilled_ =
        (kind_ == kTalkOpponent || kind_ == kTalkNeighbour) && link.fillPartnerPhoto(partnerImage_);
}

void TalkScreen::leave() {
    leaveScreenToWorld(*this);
}

void TalkScreen::ask(int id) {
    TalkLink& link = talkLink();
    Button* button = questionButton(id);
    // Ignores questions outside the asking state, ids without a button and questions already used
    // or withdrawn.
    if (state_ != kTalkAsking || !button || button->disabled) return;
    const int i = id - talkQuestionId(kind_, 0);
    playNow(playerLine(table_.voiceBase + i));
    setEnabled(button, false);
    question_ = id;
    flag_ = talkQuestionFlag(id);
    if (flag_ == kTalkGoodbye) {
        leave();
        return;
    }
    // Tested after the goodbye, which needs no partner, and before anything is asked of the
    // simulation about this one.
    if (partnerGone()) return;
    if (talkQuestionBuysVehicle(id)) {
        state_ = kTalkWaitStep + kTalkOffer;
        // Until drawPicker() finds a model the partner will sell, answer() ignores OK.
        offerShown_ = false;
        setEnabled(questions_, false);
        return;
    }
    const PlayerId player = link.currentPlayer();
    if (refuses_[static_cast<size_t>(i)]) {
        if (kind_ == kTalkPolice) {
            // A policeman who refuses is still passed the offer, and the talk ends at once without
            // a refusal state.
            link.offerBribe(player, partner_, static_cast<uint32_t>(flag_));
            leave();
            return;
        }
        // The simulation never lets a racketeer refuse.
        if (kind_ == kTalkMafia) fatalError(kMafiaRefusesText);
        state_ = kTalkWaitStep + kTalkRefusal;
        // The refusal's display time counts from the question, so it includes both voices. If they
        // last longer than kTalkShowMs, the questions return as soon as the partner has finished.
        stepTime_ = link.now();
        setEnabled(questions_, false);
        return;
    }
    state_ = kTalkWaitStep + kTalkPrice;
    if (id == kTalkNeighbourTowQuestion) {
        // The tow is priced by the tow service; other priced questions take the sum of the bribe
        // query. price_ is kept, so the tow is later charged at the price shown.
        price_ = link.towCost(kTalkTowBase);
    } else {
        double sum = 0;
        link.queryBribeSum(player, partner_, static_cast<uint32_t>(flag_), sum);
        price_ = sum;
    }
    setEnabled(questions_, false);
}

// Enables the group only; buttons already used stay disabled within it.
void TalkScreen::backToQuestions() {
    setEnabled(picker_, false);
    setEnabled(answers_, false);
    setEnabled(questions_, true);
    state_ = kTalkAsking;
}

void TalkScreen::answer(bool ok) {
    TalkLink& link = talkLink();
    // Taken before backToQuestions() changes the state, since it selects the voice line and the
    // deal.
    const bool picking = state_ == kTalkOffer;
    if (ok) {
        // Without a model on show there is nothing to buy.
        if (picking && !offerShown_) return;
        if (partnerGone()) return;
        playNow(playerLine(picking ? kTalkPickerAgree : table_.voiceBase + table_.voiceQuestions));
        const PlayerId player = link.currentPlayer();
        // The picker must be tested before the flag: the neighbour's vehicle question 203 carries
        // the same flag 64 as the tow, and would otherwise order a tow instead of a vehicle.
        if (picking) {
            link.orderVehicle(player, partner_, pickerModelName(model_, colour_).c_str());
        } else if (flag_ == kTalkFlagTow) {
            link.towVehicle(price_, kTalkTowMessage);
        } else {
            link.offerBribe(player, partner_, static_cast<uint32_t>(flag_));
            // Only question 199 carries this flag; other accepted deals return to the questions.
            if (flag_ == kTalkFlagEndsTalk) {
                leave();
                return;
            }
        }
        backToQuestions();
        return;
    }
    playNow(playerLine(picking ? kTalkPickerDecline : table_.voiceBase + table_.voiceQuestions + 1));
    backToQuestions();
    // Declining a policeman's price ends the talk, while the other partners go back to the
    // questions.
    if (kind_ == kTalkPolice) leave();
}

void TalkScreen::stepModel(int direction) {
    // Remembered so that drawPicker() passes over refused models in the direction the player was
    // moving.
    direction_ = direction;
    model_ = pickerStep(model_, direction);
}

void TalkScreen::onScreenCommand(int id) {
    if (id >= kTalkFirstQuestion && id < kTalkFirstQuestion + kTalkQuestionIds) {
        ask(id);
        return;
    }
    // Answers and picker commands count only once the price or offer has settled, not while a
    // voice is still playing.
    if (state_ != kTalkPrice && state_ != kTalkOffer) return;
    switch (id) {
        case kTalkOk:
            answer(true);
            return;
        case kTalkCancel:
            answer(false);
            return;
        case kTalkNextModel:
            stepModel(1);
            return;
        case kTalkPreviousModel:
            stepModel(-1);
            return;
        case kTalkNextColour:
            // Wraps from colour 3 to 0.
            colour_ = (colour_ + 1) % kPickerColours;
            return;
        default:
            return;
    }
}

bool talkLeavesOn(const InputEvent& event) {
    return event.message == platform::kWmKeyDown && (event.key == kTalkKeyF5 || event.key == platform::kVkEscape);
}

int TalkScreen::filterEvent(const InputEvent& event) {
    if (talkLeavesOn(event) && isOpen()) leave();
    // The event goes on to the base class even when it has just closed the screen.
    return GameScreen::filterEvent(event);
}

// Makes at most one transition per call. The greeting and the refusal end by the clock; the wait
// and voice states end when the current sound does.
void TalkScreen::advance() {
    TalkLink& link = talkLink();
    if (state_ == kTalkGreeting || state_ == kTalkRefusal) {
        if (link.now() - stepTime_ >= kTalkShowMs) {
            state_ = kTalkAsking;
            setEnabled(questions_, true);
        }
        return;
    }
    // The player's line has to finish before the partner replies.
    if (state_ > kTalkWaitStep) {
        if (!voiceEnded()) return;
        int line = 2;  // the price of the police and the racketeers, and every refusal
        if (state_ == kTalkWaitStep + kTalkPrice && kind_ >= kTalkOpponent) line = 3;
        if (state_ == kTalkWaitStep + kTalkOffer) line = kind_ == kTalkMafia ? 3 : 5;
        playNow(partnerLines_[static_cast<size_t>(line - 1)]);
        // Turns kTalkWaitStep + kTalkPrice into kTalkVoiceStep + kTalkPrice, which works only
        // while kTalkWaitStep is twice kTalkVoiceStep. The next step subtracts it again and leaves
        // plain kTalkPrice.
        state_ -= kTalkVoiceStep;
        return;
    }
    if (state_ > kTalkVoiceStep && voiceEnded()) {
        // The buttons open only after the partner has finished speaking. A refusal has none and
        // goes on to wait for its display time.
        if (state_ == kTalkVoiceStep + kTalkPrice) setEnabled(answers_, true);
        if (state_ == kTalkVoiceStep + kTalkOffer) setEnabled(picker_, true);
        state_ -= kTalkVoiceStep;
    }
}

void TalkScreen::execute() {
    drawStillPicture();
    GameScreen::execute();
    // A screen that is closed by now neither advances nor draws.
    if (!isOpen()) return;
    advance();
    if (!isOpen()) return;
    if (ViewSurface* s = surface()) {
        drawState(*s);
        drawPortraits(*s);
    }
    talkLink().stopStaleSounds();
}

namespace {

void drawFigure(ViewSurface& s, int x, int y, double value) {
    Font* font = menuFonts().menu.get();
    if (!font) return;
    // The text may run from x to the right edge of the surface, hence the width minus x.
    s.drawTextClipped(*font, x, y, s.width() - x, kTalkTextColour,
                      std::to_string(wholeFigure(value)).c_str());
}

void drawText(ViewSurface& s, int x, int y, const std::string& text) {
    Font* font = menuFonts().menu.get();
    if (!font || text.empty()) return;
    s.drawTextClipped(*font, x, y, s.width() - x, kTalkTextColour, text.c_str());
}

}  // namespace

// The price and the refusal appear as soon as the partner starts speaking and stay once settled.
// The picker is drawn only in the settled offer state. The asking and wait states draw nothing
// here.
void TalkScreen::drawState(ViewSurface& s) {
    const int x = originX_, y = originY_;
    switch (state_) {
        case kTalkGreeting:
            if (intro_) s.drawTextureAt(x + kAnswerPictureX, y + kAnswerPictureY, *intro_);
            return;
        case kTalkPrice:
        case kTalkVoiceStep + kTalkPrice:
            if (pricePicture_) s.drawTextureAt(x + kAnswerPictureX, y + kAnswerPictureY, *pricePicture_);
            drawFigure(s, x + kPriceX, y + kPriceY, price_);
            return;
        case kTalkOffer:
            drawPicker(s);
            return;
        case kTalkRefusal:
        case kTalkVoiceStep + kTalkRefusal:
            if (refusal_) s.drawTextureAt(x + kAnswerPictureX, y + kAnswerPictureY, *refusal_);
            return;
        default:
            return;
    }
}

// Asks the simulation again on each drawing, so the offer shown is current. It may change model_,
// and it sets offerShown_, which answer() needs before it accepts OK.
void TalkScreen::drawPicker(ViewSurface& s) {
    TalkLink& link = talkLink();
    if (!link.present(partner_)) {
        offerShown_ = false;
        return;
    }
    // A refused model gives way to the next in the last direction; the
    // search ends after every model has been asked once.
    const PlayerId player = link.currentPlayer();
    offerShown_ = false;
    for (int asked = 0; asked < kPickerModels; ++asked) {
        // Cleared for each model so that no figure of a refused one remains.
        offer_ = TalkOffer{};
        const int answer =
            link.prepareVehicleDelivery(player, partner_, pickerModelName(model_, colour_).c_str(), offer_);
        if (answer == 0) {
            offerShown_ = true;
            break;
        }
        // Only 1 means that this model alone is refused; any other answer ends the search, as no
        // further model would help.
        if (answer != 1) break;
        // With direction -1 a refused model 0 gives way to 26. After 27 refusals model_ is back
        // where it began and nothing is shown.
        model_ = pickerStep(model_, direction_);
    }
    if (!offerShown_) return;
    const int x = originX_, y = originY_;
    const std::string picture = pickerPicture(truckFolder(), model_, colour_);
    if (Mask* mask = findMask(picture.c_str())) s.drawMaskAt(x + kModelX, y + kModelY, *mask);
    drawText(s, x + kOfferNameX, y + kOfferNameY, offer_.name);
    drawFigure(s, x + kOfferFiguresX, y + kOfferSecondY, offer_.secondValue);
    drawFigure(s, x + kOfferFiguresX, y + kOfferMassY, offer_.massCapacity);
    // Makes the place blink: hidden during even intervals of kTalkBlinkMs and shown during odd
    // ones, so it first appears after one full interval of the clock.
    if (static_cast<long long>(std::floor(link.now() / kTalkBlinkMs)) % 2 != 0)
        drawText(s, x + kOfferFiguresX, y + kOfferPlaceY, offer_.place);
    drawFigure(s, x + kOfferFiguresX, y + kOfferPriceY, offer_.price);
}

void TalkScreen::drawPortraits(ViewSurface& s) {
    TalkLink& link = talkLink();
    // These are the kinds whose partner photo comes from the shared slot, not the kinds with a
    // picker, which are the racketeers and the neighbour.
    const bool sells = kind_ == kTalkOpponent || kind_ == kTalkNeighbour;
    // The partner is pictured while greeting or replying; in other states the player's portrait is
    // drawn instead.
    const bool partnerShown =
        state_ == kTalkGreeting || state_ == kTalkVoiceStep + kTalkPrice ||
        (sells && (state_ == kTalkVoiceStep + kTalkOffer || state_ == kTalkVoiceStep + kTalkRefusal));
    const int x = originX_, y = originY_;
    if (partnerShown) {
        if (partnerFrame_) s.drawTextureAt(x + kPartnerFrameX, y + kPartnerFrameY, *partnerFrame_);
        // A partner without a photo of its own shows none (the slot still
        // holds the last partner's).
        Texture* photo = sells && !partnerPhotoFilled_ ? nullptr : link.partnerPhoto(kind_, partnerImage_);
        if (photo)
            s.drawTextureAt(x + kPartnerFrameX + kPhotoInset, y + kPartnerFrameY + kPhotoInset, *photo);
        return;
    }
    // The neighbour's settled picker is drawn without any portrait.
    if (sells && state_ == kTalkOffer) return;
    if (playerFrame_) s.drawTextureAt(x + kPlayerFrameX, y + kPlayerFrameY, *playerFrame_);
    if (Texture* photo = link.playerPhoto(link.imageOf(link.currentPlayer())))
        s.drawTextureAt(x + kPlayerFrameX + kPhotoInset, y + kPlayerFrameY + kPhotoInset, *photo);
}

void leaveScreenToWorld(GameScreen& screen) {
    screen.close();
    returnToGame(gameWorld());
}

GameScreen* makeTalkScreen(qvView* parent, const SurfaceRect& rect, int kind) {
    if (!talkKind(kind)) return nullptr;
    return new TalkScreen(parent, rect, kind);
}

TalkScreen* talkScreen(int kind) {
    if (!talkKind(kind)) return nullptr;
    // Null as well when no talk screen stands under that id, so callers must test the result.
    return dynamic_cast<TalkScreen*>(inGameScreen(kScreenTalk0 + kind));
}

// True means that a screen was found. It may have closed again already if the partner was gone.
bool openTalkScreen(int kind, PlayerId partner) {
    TalkScreen* screen = talkScreen(kind);
    if (!screen) return false;
    screen->openWith(partner);
    return true;
}

void registerTalkScreens() {
    // The offset from kScreenTalk0 must equal the kind, because talkScreen() finds the screen by
    // the same sum.
    for (int kind = 0; kind < kTalkKinds; ++kind) registerInGameScreen(kScreenTalk0 + kind, makeTalkScreen);
}
