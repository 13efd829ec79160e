// The world room as the still picture sees it: the view it is and the
// switch of its own drawing, which a held picture turns off. The world room
// (`GameWorld`) is this while it exists; null without a world.
#pragma once

class qvView;

class WorldDrawing {
public:
    virtual qvView* worldView() = 0;
    // The world draws itself and its overlays (on) or leaves the screen to
    // the picture drawn over it (off).
    virtual void setWorldDraws(bool on) = 0;

protected:
    ~WorldDrawing() = default;
};

WorldDrawing* worldDrawing();
// The world room, as it is made and goes.
void setWorldDrawing(WorldDrawing* world);
