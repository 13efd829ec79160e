// The world room as the rooms below it see it: the view it is, the
// networked world its vehicles and props are built in, and the switch of
// its own drawing, which a held still picture turns off. The world room
// (`GameWorld`) is this while it exists; null without a world.
#pragma once

class qvNetWorld;
class qvView;

class WorldRoomFace {
public:
    virtual qvView* worldView() = 0;
    virtual qvNetWorld* netWorld() = 0;
    // The world draws itself and its overlays (on) or leaves the screen to
    // the picture drawn over it (off).
    virtual void setWorldDraws(bool on) = 0;

protected:
    ~WorldRoomFace() = default;
};

WorldRoomFace* worldRoom();
// The world room, as it is made and goes.
void setWorldRoom(WorldRoomFace* world);
