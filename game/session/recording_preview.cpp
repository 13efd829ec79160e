// The recording's preview, taken on the room's third frame.
#include "game/session/recording_preview.h"

#include <string>

#include "game/app/game_options.h"
#include "game/front_end/records_screen.h"
#include "game/saves/saved_game.h"
#include "game/session/session_tables.h"

namespace {

// The recording's preview is written on this frame of the room: the
// world is drawn by then.
constexpr int kPreviewFrame = 3;

}  // namespace

bool writeRecordingPreview(int frameCounter) {
    if (gameOptions().recordingMode != kRecordRecording || frameCounter != kPreviewFrame) return false;
    // The preview sits beside the recording file: "<name>.tr" gets
    // "<name>.mvp" (a refused name records to "tr.tr").
    std::string name = recordingFileName(typedRecordingName().c_str());
    if (name.size() > 3 && name.ends_with(kRecordingExtension)) name.resize(name.size() - 3);
    return openSaveContext(name);
}
