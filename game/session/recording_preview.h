// The preview picture of a recording being made.
#pragma once

// The recording's preview: while a game is recorded, on the room's third
// frame the screen goes into "<typed name>.mvp". Whether it was written.
bool writeRecordingPreview(int frameCounter);
