// The sample world's front-end movies, written by the AVI writer: the intro
// the main menu plays at its first showing and the demo its DEMO button
// plays, each drawn frame by frame on the sample canvas with a sound track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// The movies' file names under [INSTALL] `movie`.
inline constexpr const char* kSampleIntroMovie = "Korsend.avi";
inline constexpr const char* kSampleDemoMovie = "KorsendDemo.avi";

// Their frame rate and length, which a run that watches them waits for.
inline constexpr int kSampleMovieFramesPerSecond = 10;
inline constexpr int kSampleIntroFrames = 25;
inline constexpr int kSampleDemoFrames = 50;

// The colours a picture of the movies shows that nothing else of the
// sample world does, 0x00RRGGBB: the intro's title ground and the demo's
// sky, each across most of its frame.
inline constexpr uint32_t kSampleIntroGround = 0x301040;
inline constexpr uint32_t kSampleDemoSky = 0x60A8E0;

// The intro: the game's name rising over a dark ground, with a rising
// tone; a few seconds, as it plays at every start (any key ends it).
std::vector<uint8_t> sampleIntroMovie();
// The demo: the player's lorry driving from Town AA past the roadside to
// Town BB, with its engine's hum climbing and falling as it speeds up and
// slows.
std::vector<uint8_t> sampleDemoMovie();

// Writes both into `folder` (created when missing); false when a file
// cannot be written.
bool writeSampleMovies(const std::string& folder);

}  // namespace testkit
