// The control factories: which pictures each asks for, by pixel mode, how
// the controls are placed, and what a missing picture leaves.
#include "game/front_end/screen_factories.h"

#include <gtest/gtest.h>

#include "engine/list_box.h"
#include "game/tests/screen_fixture.h"

namespace {

using screens::nameOf;
using screens::pictures;
using FactoryTest = screens::ScreenFixture;

// The picture of each state, "" where there is none.
std::vector<std::string> stateNames(const Control& c) {
    std::vector<std::string> names;
    // A texture wins over a mask when a state has both. A state with neither passes a null pointer
    // to nameOf, which is how the empty entries in the expected lists arise. The casts give both
    // branches of the conditional one type.
    for (const ControlState& s : c.states)
        names.push_back(
            nameOf(s.texture ? static_cast<const void*>(s.texture) : static_cast<const void*>(s.mask)));
    return names;
}

// Makes every picture the lookup is asked for available, so that each
// state's name shows in the result.
void everyPicture(const std::vector<std::string>& names) {
    // The 20 by 10 size matters to no name check. A name listed twice, such as the _ap picture
    // that serves two states, just overwrites its own entry.
    for (const std::string& n : names) pictures()[n] = {20, 10};
}

// Each row lists its names in the order of the control's states array, so an expected list also
// fixes which state gets which picture. The texture, toggle and replay rows change folder with the
// pixel mode. The flat row keeps its g folder even in mode 3, because that factory is given the
// full stem.
TEST_F(FactoryTest, PictureNamesPerStateFollowTheFactoryAndThePixelMode) {
    struct Case {
        const char* factory;
        int pixelFormat;  // 3 is the 15-bit display
        std::vector<std::string> names;
    } cases[] = {
        {"texture",
         0,
         {"m_16\\ok_p.txr", "m_16\\ok_a.txr", "m_16\\ok_ap.txr", "m_16\\ok_ap.txr", "m_16\\ok_f.txr", ""}},
        {"texture",
         3,
         {"m_15\\ok_p.txr", "m_15\\ok_a.txr", "m_15\\ok_ap.txr", "m_15\\ok_ap.txr", "m_15\\ok_f.txr", ""}},
        {"flat", 3, {"g\\ok_p.txr", "g\\ok_a.txr", "g\\ok_ap.txr", "g\\ok_ap.txr", "g\\ok_f.txr", ""}},
        {"mask", 0, {"g\\ok_p.msk", "g\\ok_a.msk", "g\\ok_ap.msk", "g\\ok_ap.msk", "g\\ok_f.msk", ""}},
        {"toggle",
         3,
         {"m_15\\ok_p.txr", "m_15\\ok_a.txr", "m_15\\ok_pp.txr", "m_15\\ok_ap.txr", "m_15\\ok_n.txr", ""}},
        {"placedToggle",
         0,
         {"g\\ok_p.txr", "g\\ok_a.txr", "g\\ok_pp.txr", "g\\ok_ap.txr", "", "g\\ok_ph.txr"}},
        {"radio",
         0,
         {"g\\ok_p.txr", "g\\ok_a.txr", "g\\ok_pp.txr", "g\\ok_ap.txr", "g\\ok_f.txr", "g\\ok_ph.txr"}},
        {"replay",
         3,
         {"m15\\vtrok_p.txr", "m15\\vtrok_a.txr", "m15\\vtrok_ap.txr", "m15\\vtrok_ap.txr", "", ""}},
        {"replay",
         0,
         {"m16\\vtrok_p.txr", "m16\\vtrok_a.txr", "m16\\vtrok_ap.txr", "m16\\vtrok_ap.txr", "", ""}},
    };
    // Pictures registered for one row stay available to the later ones. The flat row has already
    // added g\ok_f.txr when placedToggle runs, so the empty fifth name there shows that this
    // factory does not use the picture, not that it could not be found.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.factory) + " " + std::to_string(c.pixelFormat));
        everyPicture(c.names);
        // The mode has to be set before the factory runs, since the folder becomes part of the
        // picture names while the control is being made.
        displayChoice().pixelFormat = c.pixelFormat;
        const std::string f = c.factory;
        std::unique_ptr<Control> made;
        // Exactly one of these conditions holds for each row. A factory name without a branch here
        // would leave the pointer null, and the assertion below would then end the whole test,
        // later rows included.
        if (f == "texture") made = makeTextureButton("ok", 5);
        if (f == "flat") made = makeFlatButton("g\\ok", 5);
        if (f == "mask") made = makeMaskButton("g\\ok", 5, 0, 0);
        if (f == "toggle") made = makeToggleButton("ok", 5, false);
        if (f == "placedToggle") made = makePlacedToggleButton("g\\ok", 5, 0, 0, false);
        if (f == "radio") made = makeRadioButton("g\\ok", 5, 0, 0, false);
        if (f == "replay") made = makeReplayButton("ok", 5, 0, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(stateNames(*made), c.names);
        EXPECT_EQ(made->id, 5);
    }
}

TEST_F(FactoryTest, ControlsAreMeasuredToTheirPictureAndPlaced) {
    // Only the _p picture is registered, so its size alone gives the rectangle: right is 323 + 90
    // - 1 = 412 and bottom is 490 + 30 - 1 = 519.
    pictures()["c\\canc_p.txr"] = {90, 30};
    auto b = makePlacedButton("c\\canc", 2, 323, 490);
    EXPECT_EQ(b->left, 323);
    EXPECT_EQ(b->top, 490);
    EXPECT_EQ(b->right - b->left, 89);  // rectangles include both edges
    EXPECT_EQ(b->bottom - b->top, 29);
    // The templates' text colours come with every new control.
    EXPECT_EQ(b->states[kStateNormal].textColour, 6);
    EXPECT_EQ(b->states[kStateFocused].textColour, 7);
    EXPECT_EQ(b->states[kStateFocusedPressed].lightColour, 0);
}

TEST_F(FactoryTest, AMissingPictureLeavesItsStateEmpty) {
    // One picture of the six is available. The other five states must stay empty instead of
    // borrowing this one, and the control must still be made.
    pictures()["g\\ok_p.txr"] = {20, 10};
    auto b = makeRadioButton("g\\ok", 7, 1, 2, true);
    EXPECT_EQ(stateNames(*b), (std::vector<std::string>{"g\\ok_p.txr", "", "", "", "", ""}));
    EXPECT_TRUE(b->stateFlags & kControlPressed);  // checked at the start
}

TEST_F(FactoryTest, SlidersMoveTheirValueWithinTheRange) {
    for (const char* n : {"aleft_p.msk", "aright_p.msk", "runner_p.msk"}) pictures()[n] = {12, 12};
    // The slider gets a pointer to this variable and writes the clamped number back while it is
    // being made, so 140 already reads 100 before any input arrives.
    int16_t value = 140;
    auto slider = makeMaskSlider("aleft", "aright", &value, 349, 405, nullptr, 182);
    EXPECT_EQ(value, 100);  // clamped to the range
    EXPECT_EQ(slider->left, 349);
    EXPECT_EQ(slider->top, 405);
    // The last argument of the factory is this width. Unlike the buttons above, the difference of
    // the edges equals the full size, with no one taken off.
    EXPECT_EQ(slider->right - slider->left, 182);
    EXPECT_EQ(slider->bottom - slider->top, 22);  // ten taller than its 12
    EXPECT_EQ(nameOf(slider->thumb()->states[kStateNormal].mask), "runner_p.msk");
    EXPECT_EQ(nameOf(slider->startArrow()->states[kStateNormal].mask), "aleft_p.msk");
    EXPECT_EQ(nameOf(slider->endArrow()->states[kStateNormal].mask), "aright_p.msk");

    // The r pictures are left out, so nothing is checked on the end arrow of the second slider.
    // The thumb's pictures come under mrun, a name the caller never passes.
    for (const char* n : {"m_16\\l_p.txr", "m_16\\l_ap.txr", "m_16\\mrun_p.txr", "m_16\\mrun_ap.txr"})
        pictures()[n] = {8, 8};
    int16_t other = 50;
    auto textured = makeTextureSlider("l", "r", &other, nullptr, 100);
    setSliderPictures(*textured, "l", "r");
    // The thumb uses its _p picture when focused too; no _a picture is registered for it.
    EXPECT_EQ(nameOf(textured->thumb()->states[kStateFocused].texture), "m_16\\mrun_p.txr");
    EXPECT_EQ(nameOf(textured->startArrow()->states[kStatePressed].texture), "m_16\\l_ap.txr");
}

TEST_F(FactoryTest, GroupsTakeTheBackgroundTemplateWithTheirPicture) {
    pictures()["p\\MenuPopupA2.msk"] = {300, 140};
    auto group = makeGroup(kControlMask, "p\\MenuPopupA2.msk");
    EXPECT_EQ(group->name, "MENU");
    // The group is given one complete file name, not a stem, and repeats that picture in every
    // state. Its text colour is 0 throughout, where a placed button has 6 in the normal state.
    for (const ControlState& s : group->states) {
        EXPECT_EQ(nameOf(s.mask), "p\\MenuPopupA2.msk");
        EXPECT_EQ(s.textColour, 0);
    }
}

}  // namespace
