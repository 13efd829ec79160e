// The first frame of a replayed session: the replay runs forward at normal
// speed from its start, the number of its frames read from the recording's
// trailer (the replay panel shows the position against it) and the first
// recorded frame played as the world starts.
#pragma once

#include <cstdio>

class qvNetWorld;

// The frame count of a recording's trailer: the file's last 16 bytes are
// the trailer record (marker -256, length 4, the count, length 4). The
// file's position is kept. -1 when the file is too short, the trailer is
// missing or damaged or the count is negative.
int recordingFrameCount(std::FILE* file);

// The replay's start in the world (a recording file is open for reading):
// replaying at speed 1 from time 0, the frame count kept in the session
// (0, with a warning, for a recording without an intact trailer), the first
// frame played.
void startSessionReplay(qvNetWorld& world);
