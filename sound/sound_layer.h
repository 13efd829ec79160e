// The sound layer: the engine's face of SoundLib. It owns the table of the
// current world's sound files, the 32 voice slots through which sound
// sources play, and the per-frame sweep that keeps looped sounds alive only
// while somebody renews them.
//
// With sound off (before `soundInit`, after `soundShutdown`) every operation
// returns at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class SoundSource;

constexpr int kSoundVoiceSlots = 32;

// One entry of the sound table: a sound file's data, read now or on demand.
class SoundFile {
public:
    enum Flags {
        kLoaded = 1,
        kOnDemand = 2,  // data lives in a block from outside (not owned) and is read on demand
        kSizeKnown = 4,
    };

    std::string name;             // kept for loading on demand; empty otherwise
    int size = 0;                 // bytes of sound data
    uint8_t* data = nullptr;      // the data: owned storage or an outside block
    int index = -1;               // the entry's index in the table; -1 before it is stored
    std::FILE* stream = nullptr;  // the open resource file to load from on demand (not owned)
    long offset = 0;              // where the data starts in that stream
    int flags = 0;

    // Plays from `block` (at least `size` bytes) instead of the entry's own
    // data: 1 when taken, 0 when the entry already uses another block.
    int setData(uint8_t* block);
    // Reads the data of an on-demand entry that is not loaded: 1 when the
    // data is there, 0 when it cannot be read.
    int ensureLoaded();
    // An on-demand entry gives up its loaded state (its block is kept).
    void markUnloaded();
    void release() { markUnloaded(); }

    bool loaded() const { return (flags & kLoaded) != 0; }

private:
    friend std::unique_ptr<SoundFile> readSoundFile(const std::string& name);
    friend bool readSoundData(SoundFile* file, std::FILE* stream, long offset);
    bool registerWithLibrary();
    std::vector<uint8_t> owned_;
};
// The name the engine uses for a table entry.
using SoundSample = SoundFile;

// How the layer opens a sound file by name. The scene graph installs its
// opener of the install home folder and its missing-file report; the
// defaults open the name (a Windows-style path) from the working folder and
// report nothing.
using SoundFileOpener = std::FILE* (*)(const char* name);
using SoundMissingFileFn = void (*)(const char* name);
void soundSetFileHooks(SoundFileOpener opener, SoundMissingFileFn missing);

// Start-up and shutdown.
const char* soundProbe(void* window = nullptr);  // null on success, else an error text
const char* soundInit();                         // null on success, else an error text
bool soundEnabled();
void soundShutdown();
void soundRelease();
// The engine's names for the device's opening and closing.
inline const char* soundOpenDevice() {
    return soundProbe(nullptr);
}
void soundCloseDevice();
// Non-zero while the output device is open.
int soundIsOn();

// The sound table.
void soundCreateTable(int count);
SoundFile* soundLoad(const std::string& name, int index, bool onDemand);
SoundFile* soundLoadFromStream(std::FILE* stream, int index, int size, bool onDemand);
inline SoundFile* soundLoadFromFile(std::FILE* stream, int index, int size, bool onDemand) {
    return soundLoadFromStream(stream, index, size, onDemand);
}
SoundFile* soundTableEntry(int index);
int soundTableSize();

// The largest sound read: six minutes of CD-quality stereo, far more than
// any sound of the game holds; a larger file (or block of a resource file)
// is not read, and is said in the log.
constexpr uint64_t kMaxSoundFileBytes = uint64_t(64) << 20;

// Reads a whole sound file by name (through the opener); null when missing
// or too large.
std::unique_ptr<SoundFile> readSoundFile(const std::string& name);
// Reads `file->size` bytes at `offset` (past a 44-byte header when the size
// was not known); false on a short read.
bool readSoundData(SoundFile* file, std::FILE* stream, long offset);

// Per frame and at any time.
int soundStopStale();
void soundStopAll();
float soundSetMasterVolume(float v);
int soundFrameCounter();
void soundVoiceEnded(int voiceId);

// The voice slots, for `SoundSource`.
int soundTakeSlot(SoundSource* source);  // -1 when all are in use
void soundFreeSlot(int slot);
SoundSource* soundSlot(int slot);
