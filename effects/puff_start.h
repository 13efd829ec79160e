// The puff the vehicle code starts where something bursts or lands: a
// 3 × 3 sheet of the named picture, a tenth of a second a frame, size 2,
// with its sound, run from the next frame. It releases itself when the
// sheet has played.
#pragma once

#include "engine/vector.h"
#include "net/system_view.h"

class PuffEffect;
class qvNode;

constexpr float kPuffSize = 2.0f;
constexpr int kPuffGrid = 3;
constexpr double kPuffFrameTime = 0.1;

PuffEffect* startPuffEffect(NetSystemBase* world, qvNode* room, const qvVector& at, const char* pictureName,
                            const char* soundName);
