// Placeholder pictures of the in-game radio and status screens and of the
// picture set they share with the talk screens and the state panel: the
// driver, racketeer and police photos (each a framed box with its number
// drawn as a bar code, so a test can tell them apart), the three work
// slots, the equipment icons, the company logos, the status screen's
// background, buttons and list arrows, and the radio's picture and
// buttons, for the 16-bit folders of both pixel formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/resource_map_writer.h"

namespace testkit {

// The photos' size; the employee slot holds a photo halved.
constexpr int kStatusPhotoWidth = 24;
constexpr int kStatusPhotoHeight = 28;

// The colour of the photo numbered n of a set ("escphoto", "escmafia",
// "escpolice"): distinct per set and number.
uint16_t statusPhotoColour(const std::string& stem, int number);

// TEXTUREFILES and MASKFILES entries of the start-up resources.
std::vector<MapEntry> statusTextureEntries();
std::vector<MapEntry> statusMaskEntries();

}  // namespace testkit
