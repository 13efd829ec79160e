// SoundLib: the engine's sound library. It keeps a table of samples and
// plays each started sound as a voice with its own buffer, volume, pan,
// pitch and priority. Voices live in one list ordered by priority; when more
// voices want to sound than there are buffers, the lower ones wait.
//
// Entry points return the library's error numbers (1 to 7, texts from
// `soundLibErrorText`) or 0 for success, unless they say otherwise. The
// library creates no thread; one lock guards its voice list.
#pragma once

#include <cstdint>
#include <vector>

enum SoundLibError {
    kSoundLibOk = 0,
    kSoundLibNoDriver = 1,
    kSoundLibNoThread = 2,
    kSoundLibNoMemory = 3,
    kSoundLibNoDevice = 4,
    kSoundLibNotifyParam = 5,
    kSoundLibNotifyEvent = 6,
    kSoundLibOldSystem = 7,
};

// Called from the service step with the id of a voice that has ended.
using SoundEndCallback = void (*)(int voiceId);

// How many voices sound at once unless the caller asks otherwise.
constexpr int kSoundLibDefaultVoices = 10;

// Lifetime.
int soundLibProbe(void* window);
int soundLibInit(SoundEndCallback endCallback, int voices = kSoundLibDefaultVoices);
int soundLibStart();
void soundLibShutdown();
void soundLibClose();
const char* soundLibErrorText(int code);
int soundLibStatus();

// Samples. A block stays the caller's and must outlive its table entry.
int soundLibCreateTable(int count);  // 1 when created
void soundLibFreeTable();
int soundLibLoadSample(int index, const void* block, int size);  // 1 when it parsed
void soundLibFreeSample(int index);

// Voices.
int soundLibPlay(int sample, int id, float left, float right, int priority, bool loop);
void soundLibStop(int id);  // -1 stops every voice
void soundLibSetVolume(int id, float left, float right, int priority);
void soundLibSetPitch(int id, int thousandths);
void soundLibService();
void soundLibSetMasterVolume(float v);
float soundLibGetMasterVolume();

int linearToHundredthsDb(float x);
float hundredthsDbToLinear(int a);

bool soundLibHasVoice(int id);

// What a voice is doing, for diagnostics and tests; list order.
struct SoundVoiceInfo {
    int id = 0;
    int sample = 0;
    uint16_t priority = 0;
    bool loop = false;
    bool hasBuffer = false;  // false: waiting
    bool playing = false;    // as the service step sees it
    int volume = 0;          // hundredths of a decibel
    int pan = 0;
    int frequency = 0;
    int pitch = 0;  // thousandths of the sample's rate
};
std::vector<SoundVoiceInfo> soundLibVoices();
