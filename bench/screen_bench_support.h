// What a screen benchmark stands on: an 800 × 600 16-bit application, every
// picture a screen asks for as a small grey texture (the page's background
// a full-screen one) and the two menu fonts.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "engine/sys_appl.h"
#include "game/front_end/game_screen.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/texture.h"

class ScreenBenchApp : public qvSysAppl {
public:
    ScreenBenchApp() : qvSysAppl("truck.ini", nullptr) { baseView = new qvView(800, 600, 2, 0); }
};

// Installs the picture stand-ins and the fonts for its lifetime. The screens
// look pictures up through a plain function, so the pictures and the
// background's name live in one place for the program.
class ScreenBenchPictures {
public:
    explicit ScreenBenchPictures(std::string background) {
        backgroundName() = std::move(background);
        installRenderInEngine();
        setPictureLookup(lookUp);
        for (auto* font : {&menuFonts().menu, &menuFonts().large}) {
            *font = std::make_unique<Font>();
            (*font)->setup(0, 32, 224, 6, 8);
        }
    }
    ~ScreenBenchPictures() {
        setPictureLookup(nullptr);
        releaseMenuFonts();
        textures().clear();
    }
    ScreenBenchPictures(const ScreenBenchPictures&) = delete;
    ScreenBenchPictures& operator=(const ScreenBenchPictures&) = delete;

private:
    static std::string& backgroundName() {
        static std::string name;
        return name;
    }
    static std::map<std::string, std::unique_ptr<Texture>>& textures() {
        static std::map<std::string, std::unique_ptr<Texture>> t;
        return t;
    }
    static void* lookUp(const char* name) {
        const std::string n = name;
        if (n.size() < 4 || n.compare(n.size() - 4, 4, ".txr") != 0) return nullptr;
        auto& slot = textures()[n];
        if (!slot) {
            const bool background = n == backgroundName();
            slot = std::make_unique<Texture>(background ? 800 : 64, background ? 600 : 32, 2);
            slot->allocatePixels();
            std::fill(slot->pixels(), slot->pixels() + slot->dataSize(), static_cast<uint8_t>(0x5A));
        }
        return slot.get();
    }
};
