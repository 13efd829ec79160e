// What the screen tests share: a working folder, an application with an
// 800 by 600 base view, plain surfaces, fixed-width text measures, small
// fonts, and pictures found through a recording lookup that answers only
// the names a test makes available (each with its size).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/control_measures.h"
#include "engine/sys_appl.h"
#include "engine/view.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/game_screen.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "render/font.h"
#include "testkit/temp_dir.h"

namespace screens {

struct Picture {
    int width = 0, height = 0;
};

// The pictures of a test and the names looked up.
inline std::map<std::string, Picture>& pictures() {
    static std::map<std::string, Picture> p;
    return p;
}
inline std::vector<std::string>& lookups() {
    static std::vector<std::string> l;
    return l;
}
inline void* lookUp(const char* name) {
    lookups().push_back(name);
    auto found = pictures().find(name);
    return found == pictures().end() ? nullptr : &found->second;
}
// The name of a picture the lookup handed out, "" for none.
inline std::string nameOf(const void* picture) {
    for (auto& [name, p] : pictures())
        if (&p == picture) return name;
    return "";
}

class App : public qvSysAppl {
public:
    App() : qvSysAppl("truck.ini", nullptr) { baseView = new qvView(800, 600, 2, 0); }
};

inline InputEvent mouse(uint32_t message, int x, int y) {
    InputEvent e;
    e.message = static_cast<uint16_t>(message);
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    return e;
}
inline InputEvent key(uint32_t message, int code) {
    InputEvent e;
    e.message = static_cast<uint16_t>(message);
    e.key = static_cast<uint16_t>(code);
    return e;
}

// Pictures measured by their test sizes; every character 6 wide, 8 high.
inline ControlMeasures fixedWidthMeasures() {
    ControlMeasures m;
    m.textureSize = [](const Texture& t, int& w, int& h) {
        const auto& p = *reinterpret_cast<const Picture*>(&t);
        w = p.width;
        h = p.height;
    };
    m.maskSize = [](const Mask& t, int& w, int& h) {
        const auto& p = *reinterpret_cast<const Picture*>(&t);
        w = p.width;
        h = p.height;
    };
    m.textWidth = [](const Font&, const char* text) { return 6 * static_cast<int>(std::strlen(text)); };
    m.textWidthN = [](const Font&, const char* text, int n) {
        return 6 * static_cast<int>(strnlen(text, static_cast<size_t>(n)));
    };
    m.charWidth = [](const Font&, int) { return 6; };
    m.fontHeight = [](const Font&) { return 8; };
    m.defaultCharWidth = [](const Font&) { return 6; };
    return m;
}

// The texts screens draw, each with its place and the width it may take,
// on surfaces that draw nothing else.
struct DrawnText {
    int x, y, width;
    std::string text;
};
inline std::vector<DrawnText>& drawnTexts() {
    static std::vector<DrawnText> texts;
    return texts;
}
class TextRecordingSurface : public ViewSurface {
public:
    explicit TextRecordingSurface(const SurfaceRect& rect) : rect_(rect) {}
    int width() const override { return rect_.right - rect_.left + 1; }
    int height() const override { return rect_.bottom - rect_.top + 1; }
    int depth() const override { return 2; }
    uint32_t flags() const override { return 0; }
    SurfaceRect getRect() const override { return rect_; }
    void toLocal(int&, int&) const override {}
    void clear(int) override {}
    void fillRect(const SurfaceRect&, int) override {}
    int present() override { return 0; }
    void restoreLost() override {}
    void drawTextClipped(const Font&, int x, int y, int width, int, const char* text) override {
        drawnTexts().push_back({x, y, width, text});
    }

private:
    SurfaceRect rect_;
};
// Every surface made from here on records its texts (until the fixture's
// next set-up installs the plain factory again).
inline void recordDrawnTexts() {
    drawnTexts().clear();
    installSurfaceFactory(
        SurfaceFactory{[](int w, int h, int, uint32_t) -> std::unique_ptr<ViewSurface> {
                           return std::make_unique<TextRecordingSurface>(SurfaceRect{0, 0, w - 1, h - 1});
                       },
                       [](ViewSurface&, const SurfaceRect& rect, uint32_t) -> std::unique_ptr<ViewSurface> {
                           return std::make_unique<TextRecordingSurface>(rect);
                       }});
}

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName("warn.log");
        platform::profileFlushCache();
        installSurfaceFactory(SurfaceFactory{});
        installControlMeasures(fixedWidthMeasures());
        pictures().clear();
        lookups().clear();
        setPictureLookup(lookUp);
        displayChoice() = DisplayChoice{};
        for (auto* font : {&menuFonts().menu, &menuFonts().large}) {
            *font = std::make_unique<Font>();
            (*font)->setup(0, 32, 224, 6, 8);
        }
        installFrontEndHooks(FrontEndHooks{});
        app = std::make_unique<App>();
    }
    void TearDown() override {
        app.reset();
        releaseMenuFonts();
        setPictureLookup(nullptr);
        installControlMeasures(ControlMeasures{});
        installFrontEndHooks(FrontEndHooks{});
        platform::profileFlushCache();
    }
    void writeIni(const std::string& text) {
        dir.write("truck.ini", text);
        platform::profileFlushCache();
    }
    std::string log() const { return dir.read("warn.log"); }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<App> app;
};

}  // namespace screens
