// GameApp: the game's application on the networked application and its
// settings file "truck.ini". Its start-up reads the joystick models and the
// game's settings, loads the vehicle tech data, opens the joysticks, builds
// the world room (deactivated until a game starts), the cab view and the
// main menu, and reads the start-up resources "load.res". Each frame it
// keeps the physics clock, drives the player's truck, draws the pause
// picture and the game's overlays and copies the joystick; while paused,
// the typed keys go to the code matcher.
#pragma once

#include <memory>

#include "engine/view_surface.h"
#include "game/app/game_app_face.h"
#include "net/net_app.h"

class RoomEffectsLink;
class qvCamera;
class qvModule;
class qvSpace;

// The start-up texts that end the program.
constexpr const char* kInfoOption = "/QOR";
constexpr const char* kInfoText = "\n\nit is a INFO MESSAGE not error\nQor's sources date status.\n\n";
constexpr const char* kNoLoadRes = "LOAD.RES not found";
constexpr const char* kStartupResources = "load.res";
constexpr const char* kMenuPicture = "screen2.txr";
// The movie the world's events may ask for, and its mode.
constexpr const char* kEventMovie = "\\trirr.bne";
constexpr int kEventMovieMode = 2;

class GameApp : public qvNetApp, public GameAppFace {
public:
    GameApp();
    ~GameApp() override;

    void start(int argumentCount, char** arguments) override;
    // The engine's step, then what the frame's events asked for: the movie,
    // the return to the main menu, a restart of a recorded or network game.
    void step() override;
    void backgroundPass() override;
    void drawOverlay() override;
    void requestQuit() override { quitFlag = 1; }
    void keyWhilePaused(int key) override;

    GameWorld* world() const override { return world_; }
    qvModule* startupResources() const override { return startupResources_; }
    void* menuPicture() const override { return menuPicture_; }
    const SurfaceRect& roomRect() const override { return roomRect_; }
    qvSpace* cabSpace() const override { return cabSpace_.get(); }
    qvCamera* cabCamera() const override { return cabCamera_.get(); }

private:
    void openJoysticks();
    void createCabSpace();
    void readStartupResources();

    GameWorld* world_ = nullptr;
    // The player was told that this guest's link to its host went.
    bool linkLossTold_ = false;
    qvModule* startupResources_ = nullptr;
    void* menuPicture_ = nullptr;
    SurfaceRect roomRect_;
    std::unique_ptr<qvSpace> cabSpace_;
    std::unique_ptr<qvCamera> cabCamera_;
    // What the world's effects ask of the room, installed at start-up.
    std::unique_ptr<RoomEffectsLink> effectsLink_;
};
