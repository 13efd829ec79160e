// Control factories over pictures found by name.
#include "game/front_end/screen_factories.h"

#include <cstdio>
#include <string>

#include "engine/list_box.h"
#include "game/front_end/game_screen.h"

namespace {

// Makes controls by one sequence: construct, apply the state templates, replace state pictures by
// names built from suffixes, measure, and place where a position is given. The bits in a control's
// kind decide whether a name is looked up as a texture or as a mask, so the kind has to be right
// before pictures are set. Scroll bars differ in that setup creates their parts' states first, and
// layout runs after the pictures. The results are unique pointers, which the caller owns until it
// hands them to a container.
constexpr int kSliderRange = 100;
constexpr int kSliderThickness = 12;
constexpr int kMaskSliderExtraHeight = 10;
constexpr int kListBarX = -41;
constexpr int kListBarY = 2;

// Text beyond 299 characters is cut by snprintf instead of overrunning the buffer, and the cut
// name is what gets looked up.
std::string pictureName(const char* format, const char* a, const char* b = nullptr) {
    char text[300];
    if (b)
        std::snprintf(text, sizeof text, format, a, b);
    else
        std::snprintf(text, sizeof text, format, a);
    return text;
}

// One state's picture by the control's kind: a texture or a mask.
void setPicture(Control& control, int state, const std::string& name) {
    if (control.kind & kControlMask)
        control.states[state].mask = findMask(name.c_str());
    else
        control.states[state].texture = findTexture(name.c_str());
}

// The pictures of states from suffixes; a null suffix leaves the state as
// the template made it. The folder form puts `folder` before the name.
void setPictures(Control& control, const char* folder, const char* name, const char* ext,
                 const char* const (&suffixes)[kControlStateCount]) {
    // The array index is the state number. With no folder, `name` is already the whole path:
    // "s\arcad" with the suffix "_pp" and ".txr" becomes "s\arcad_pp.txr".
    for (int s = 0; s < kControlStateCount; ++s) {
        if (!suffixes[s]) continue;
        const std::string base = folder ? pictureName("%s\\%s", folder, name) : std::string(name);
        setPicture(control, s, base + suffixes[s] + ext);
    }
}

// Meant as the last step, after setPictures; measuring earlier would take the size from the
// template's states.
template <class T>
std::unique_ptr<T> made(std::unique_ptr<T> control) {
    control->measure();
    return control;
}

// The templates must go on before any pictures, because they would overwrite them. A state whose
// suffix is null relies on what is copied here.
template <class T>
std::unique_ptr<T> newControl(uint32_t kind, int id) {
    auto control = std::make_unique<T>("", kind, id);
    applyButtonTemplates(*control);
    return control;
}

// States 2 and 3 share the "_ap" picture, so a push button looks the same in both. The null entry
// leaves state 5 to the template.
constexpr const char* kPushSuffixes[kControlStateCount] = {"_p", "_a", "_ap", "_ap", "_f", nullptr};

// A slider part's pictures: "_p" for states 0 and 2, "_a" and "_ap".
void setSliderPart(Control& part, const std::string& base, const char* ext) {
    // Without the focus a part looks the same pressed or not; the "_ap" picture shows only when it
    // is both focused and pressed.
    const std::string p = base + "_p" + ext;
    setPicture(part, kStateNormal, p);
    setPicture(part, kStatePressed, p);
    setPicture(part, kStateFocused, base + "_a" + ext);
    setPicture(part, kStateFocusedPressed, base + "_ap" + ext);
}

}  // namespace

void placeControl(Control& control, int x, int y) {
    // The far edges move first because the shift is worked out from the old left and top. A
    // control from 10 to 40 placed at x 100 gets right = 40 + 90 = 130 and then left = 100, still
    // 30 wide. Setting left first would make the shift zero. Only the control's own edges change,
    // not those of its children.
    control.right += x - control.left;
    control.bottom += y - control.top;
    control.left = x;
    control.top = y;
}

std::unique_ptr<Button> makeTextureButton(const char* name, int id) {
    auto b = newControl<Button>(kControlTexture, id);
    // The folder is asked for at creation, so a control made earlier keeps its pictures when the
    // folder changes later; setSliderPictures exists to swap those of a slider.
    setPictures(*b, pictureFolder(), name, ".txr", kPushSuffixes);
    return made(std::move(b));
}

std::unique_ptr<Button> makeFlatButton(const char* path, int id) {
    auto b = newControl<Button>(kControlTexture, id);
    setPictures(*b, nullptr, path, ".txr", kPushSuffixes);
    return made(std::move(b));
}

std::unique_ptr<Button> makePlacedButton(const char* path, int id, int x, int y) {
    // The button comes back already measured, so the move keeps its final size.
    auto b = makeFlatButton(path, id);
    placeControl(*b, x, y);
    return b;
}

std::unique_ptr<Button> makeMaskButton(const char* path, int id, int x, int y) {
    // The mask kind sends setPicture to findMask, which is why the extension changes along with
    // it.
    auto b = newControl<Button>(kControlMask, id);
    setPictures(*b, nullptr, path, ".msk", kPushSuffixes);
    b->measure();
    placeControl(*b, x, y);
    return b;
}

std::unique_ptr<CheckBox> makeToggleButton(const char* name, int id, bool checked) {
    constexpr const char* suffixes[kControlStateCount] = {"_p", "_a", "_pp", "_ap", "_n", nullptr};
    auto b = newControl<CheckBox>(kControlTexture, id);
    setPictures(*b, pictureFolder(), name, ".txr", suffixes);
    // Being checked is the kControlPressed bit, the same one the pages set and clear directly.
    if (checked) b->stateFlags |= kControlPressed;
    return made(std::move(b));
}

std::unique_ptr<CheckBox> makePlacedToggleButton(const char* path, int id, int x, int y, bool checked) {
    // Unlike makeToggleButton, state 4 keeps the template here and state 5 has a picture of its
    // own.
    constexpr const char* suffixes[kControlStateCount] = {"_p", "_a", "_pp", "_ap", nullptr, "_ph"};
    auto b = newControl<CheckBox>(kControlTexture, id);
    setPictures(*b, nullptr, path, ".txr", suffixes);
    if (checked) b->stateFlags |= kControlPressed;
    b->measure();
    placeControl(*b, x, y);
    return b;
}

std::unique_ptr<RadioButton> makeRadioButton(const char* path, int id, int x, int y, bool checked) {
    constexpr const char* suffixes[kControlStateCount] = {"_p", "_a", "_pp", "_ap", "_f", "_ph"};
    auto b = newControl<RadioButton>(kControlTexture, id);
    setPictures(*b, nullptr, path, ".txr", suffixes);
    // Only this button's bit is set. Nothing here clears its neighbours, so the caller should pass
    // true for just one button of a set.
    if (checked) b->stateFlags |= kControlPressed;
    b->measure();
    placeControl(*b, x, y);
    return b;
}

std::unique_ptr<Button> makeReplayButton(const char* name, int id, int x, int y) {
    constexpr const char* suffixes[kControlStateCount] = {"_p", "_a", "_ap", "_ap", nullptr, nullptr};
    auto b = newControl<Button>(kControlTexture, id);
    // Pixel mode 2 selects "m15" and every other mode "m16". In mode 2 the name "stop" gives
    // "m15\vtrstop_p.txr" for state 0.
    const std::string base = std::string(displayPixelMode() == 2 ? "m15\\vtr" : "m16\\vtr") + name;
    setPictures(*b, nullptr, base.c_str(), ".txr", suffixes);
    b->measure();
    placeControl(*b, x, y);
    return b;
}

std::unique_ptr<ScrollBar> makeTextureSlider(const char* left, const char* right, int16_t* value,
                                             ScrollCallback onChange, int length) {
    // The bar works on the caller's variable through the pointer, so that variable has to outlive
    // the bar.
    auto bar = std::make_unique<ScrollBar>("", kControlTexture, kControlTexture, kScrollHorizontal);
    applyButtonTemplates(*bar);
    // The bar's setup gives the parts its states; their pictures come after.
    bar->setup(kSliderRange, value, onChange, nullptr, length, kSliderThickness, 0, 0);
    const std::string folder = std::string(pictureFolder()) + "\\";
    setSliderPart(*bar->startArrow(), folder + left, ".txr");
    setSliderPart(*bar->endArrow(), folder + right, ".txr");
    setSliderPart(*bar->thumb(), folder + "runner", ".txr");
    bar->layout();
    return bar;
}

std::unique_ptr<ScrollBar> makeMaskSlider(const char* left, const char* right, int16_t* value, int x, int y,
                                          ScrollCallback onChange, int length) {
    auto bar = std::make_unique<ScrollBar>("", kControlMask, kControlMask, kScrollHorizontal);
    applyButtonTemplates(*bar);
    bar->setup(kSliderRange, value, onChange, nullptr, length, kSliderThickness, 0, 0);
    setSliderPart(*bar->startArrow(), left, ".msk");
    setSliderPart(*bar->endArrow(), right, ".msk");
    setSliderPart(*bar->thumb(), "runner", ".msk");
    bar->layout();
    // Added after layout and before placing; placeControl keeps the size, so the extra height
    // survives the move.
    bar->bottom += kMaskSliderExtraHeight;
    placeControl(*bar, x, y);
    return bar;
}

void setSliderPictures(ScrollBar& slider, const char* left, const char* right) {
    const std::string folder = std::string(pictureFolder()) + "\\";
    // Here pressing alone chooses the picture and the focus makes no difference, so no "_a"
    // pictures are needed. The names end in ".txr", so the slider's parts must be of the texture
    // kind.
    auto set = [](Control& part, const std::string& base) {
        const std::string p = base + "_p.txr", ap = base + "_ap.txr";
        setPicture(part, kStateNormal, p);
        setPicture(part, kStateFocused, p);
        setPicture(part, kStatePressed, ap);
        setPicture(part, kStateFocusedPressed, ap);
    };
    set(*slider.startArrow(), folder + left);
    set(*slider.endArrow(), folder + right);
    set(*slider.thumb(), folder + "mrun");
    slider.layout();
}

void setListScrollPictures(ListBox& list, int length) {
    ScrollBar* bar = list.scrollBar();
    if (!bar) return;
    // The kind is changed before the pictures are set: with the old kind, setPicture could look
    // the ".msk" names up as textures. The assignment replaces the whole kind, so other bits in it
    // are lost.
    for (Control* part : {bar->startArrow(), bar->endArrow(), bar->thumb()}) part->kind = kControlMask;
    setSliderPart(*bar->startArrow(), "atop", ".msk");
    setSliderPart(*bar->endArrow(), "abot", ".msk");
    // The masks are cleared in all states, so none left by the template or the bar's setup shows
    // as a thumb.
    for (ControlState& s : bar->thumb()->states) s.mask = nullptr;
    bar->layout();
    placeControl(*bar, kListBarX, kListBarY);
    bar->setLength(length);
}

std::unique_ptr<ControlContainer> makeGroup(uint32_t kind, const char* picture) {
    auto group = std::make_unique<ControlContainer>("MENU", kind);
    // A picture is used only when the kind has a texture or mask bit; otherwise the group takes
    // the plain background template. If both bits are set, the mask wins.
    if (picture && (kind & (kControlTexture | kControlMask))) {
        if (kind & kControlMask)
            applyBackground(*group, nullptr, findMask(picture));
        else
            applyBackground(*group, findTexture(picture), nullptr);
    } else {
        applyTemplate(*group, stateTemplates().background);
    }
    return group;
}
