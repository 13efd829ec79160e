// What the rooms read of the running game's application: its world room,
// its start-up resources and the cab view's space. The application
// (`GameApp`, game/wiring/game_app.h) answers it; the rooms below the
// wiring reach it through `gameApp()`.
#pragma once

class GameWorld;
class qvCamera;
class qvModule;
class qvSpace;
struct SurfaceRect;

class GameAppFace {
public:
    // The world room (null before start-up built it).
    virtual GameWorld* world() const = 0;
    virtual qvModule* startupResources() const = 0;
    // "screen2.txr" of the start-up resources (null when it has none).
    virtual void* menuPicture() const = 0;
    virtual const SurfaceRect& roomRect() const = 0;
    // The space that carries the driver's cab (placed by the cab view; a
    // zero matrix until then) and the cab view's camera on it.
    virtual qvSpace* cabSpace() const = 0;
    virtual qvCamera* cabCamera() const = 0;

protected:
    ~GameAppFace() = default;
};

// The running game's application (null when the application is another).
GameAppFace* gameApp();
