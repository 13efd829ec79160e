// The video screen: a plain view over the front-end rectangle that plays
// the front-end movies and the short in-game clips and, when one ends,
// carries out what the game asked for after it:
//   0 the intro ("\Korsend.avi")    the start-up check, then the main menu
//   1 the demo ("\KorsendDemo.avi") the main menu
//   2, 3, 4 in-game clips           the result screen with result 0, 2, 5
//   5 in-game clips                 the game resumes
//   6 the new game's movie          the new game is loaded
// Modes 0, 1 and 6 come from [INSTALL] `movie`, the others from ".".
#pragma once

#include <memory>
#include <string>

#include "engine/view.h"

constexpr int kMovieIntro = 0;
constexpr int kMovieDemo = 1;
constexpr int kMovieNewGame = 6;
constexpr int kMovieModes = 7;
constexpr int kMoviePlaying = 0;
constexpr int kMovieFinished = 7;
// Wider views show the movie 800 by 600 in their centre.
constexpr int kMovieCentreWidth = 801;

// What plays the frames: the engine's AVI player into the back buffer, or
// a test's fake.
class MoviePlayback {
public:
    virtual ~MoviePlayback() = default;
    // 0 when the file plays; `gameSound` hands it the sound library's
    // device (the in-game clips).
    virtual int open(const std::string& path, bool gameSound) = 0;
    // Draws what the clock asks for into the rectangle of the back buffer;
    // true when the movie has ended (or cannot play).
    virtual bool step(int x, int y, int width, int height) = 0;
    virtual void close() = 0;
};
using MoviePlaybackFactory = std::unique_ptr<MoviePlayback> (*)();
// Null restores the AVI player.
void setMoviePlaybackFactory(MoviePlaybackFactory factory);

class AviScreen : public qvView {
public:
    AviScreen(qvView* parent, const SurfaceRect& rect);
    ~AviScreen() override;

    // Starts the movie (a file that cannot play is reported and ends at the
    // first drawing) and opens the screen.
    void play(const std::string& path, int mode);
    void execute() override;
    // Only typed characters: any ends the movie at the next drawing, except
    // Enter during the demo.
    int filterEvent(const InputEvent& event) override;

    int mode() const { return mode_; }
    int state() const { return state_; }

private:
    void finish();

    std::unique_ptr<MoviePlayback> player_;
    int mode_ = 0;
    int state_ = kMovieFinished;
    bool stopRequested_ = false;
};

// The folder of a mode's movie: [INSTALL] `movie` (at most 100 characters,
// default ".") for modes 0, 1 and 6, else ".".
std::string movieFolder(int mode);
// Plays a movie on the main menu's video screen: 1 when it started, 0
// without a video screen or when the file cannot be opened.
int playMovie(const char* name, int mode);
