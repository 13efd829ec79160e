// The sound layer's state: the sound table, the voice slots, the frame
// counter, and the sound files' reading.
#include "sound/sound_layer.h"

#include "platform/fs.h"
#include "sound/sound_lib.h"
#include "sound/sound_source.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The layer hands SoundLib at most 0.99 of full volume.
constexpr float kVolumeScale = 0.99f;
// A canonical WAVE header, skipped when raw data follows it.
constexpr long kCanonicalWaveHeader = 44;

std::FILE* openAsGiven(const char* name) {
    return std::fopen(name, "rb");
}

// `enabled` follows `soundInit` and `soundShutdown`, `probed` follows `soundProbe` and
// `soundRelease`, and neither pair touches the other's flag.
struct LayerState {
    bool enabled = false;
    bool probed = false;
    std::vector<std::unique_ptr<SoundFile>> table;
    bool haveTable = false;
    // Not owned. A slot's index is also the voice id given to SoundLib, which is how
    // `soundVoiceEnded` and `soundStopAll` get from one to the other.
    SoundSource* slots[kSoundVoiceSlots] = {};
    int frame = 0;
    SoundFileOpener opener = openAsGiven;
    SoundMissingFileFn missing = nullptr;
};

LayerState& layer() {
    static LayerState state;
    return state;
}

// The bytes left in a stream from its current position; -1 when unknown.
long bytesLeft(std::FILE* f) {
    // The position is put back after the seek to the end, so a caller can read on from where it
    // was.
    long at = std::ftell(f);
    if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    if (std::fseek(f, at, SEEK_SET) != 0 || end < at) return -1;
    return end - at;
}

// Tells each source that its voice is gone before dropping the pointer. It does not stop the
// voices in SoundLib; that is up to the caller.
void clearSlots(LayerState& s) {
    for (SoundSource*& slot : s.slots) {
        if (slot) slot->forgetVoice();
        slot = nullptr;
    }
}

// Stores an entry at `index` in place of what was there. Null (and nothing
// stored) when the index is outside the table or SoundLib refuses the data.
SoundFile* store(std::unique_ptr<SoundFile> file, int index) {
    LayerState& s = layer();
    if (!file || index < 0 || index >= static_cast<int>(s.table.size())) return nullptr;
    // SoundLib keeps a pointer into the old entry's bytes, so it must let go of them before the
    // entry that owns them is destroyed.
    soundLibFreeSample(index);
    s.table[index].reset();
    file->index = index;
    // An on-demand entry has no data yet and skips this; `ensureLoaded` registers it later. After
    // a refusal the index is empty both here and in SoundLib.
    if (file->data && !soundLibLoadSample(index, file->data, file->size)) return nullptr;
    s.table[index] = std::move(file);
    return s.table[index].get();
}

}  // namespace

// ---- SoundFile -----------------------------------------------------------

bool SoundFile::registerWithLibrary() {
    // An entry not yet in the table has nothing to refresh in SoundLib, and that counts as
    // success.
    if (index < 0) return true;
    soundLibFreeSample(index);
    return soundLibLoadSample(index, data, size) != 0;
}

int SoundFile::setData(uint8_t* block) {
    if (!layer().enabled || !block) return 0;
    // Past this test the entry either had no data or is given the same block again.
    if (data && data != block) return 0;
    data = block;
    owned_.clear();
    flags |= kOnDemand;
    // Data that was never read is registered when it is read.
    if (loaded()) registerWithLibrary();
    return 1;
}

// Reads into the present block, or into storage made here, then registers it with SoundLib.
// `kLoaded` is set last, so after a failure the next call tries again.
int SoundFile::ensureLoaded() {
    if (!(flags & kOnDemand) || loaded()) return 1;
    if (name.empty() && !stream) return 0;
    if (size <= 0) return 0;
    if (!data) {
        owned_.assign(static_cast<size_t>(size), 0);
        data = owned_.data();
    }
    bool read = false;
    if (!name.empty()) {
        std::FILE* f = layer().opener(name.c_str());
        if (f) {
            // The length is checked first, so a file that has become too short leaves the block
            // untouched.
            read = bytesLeft(f) >= size &&
                   std::fread(data, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
            std::fclose(f);
        }
    } else {
        // The stream is shared and its position may have moved since the entry was made, so each
        // read seeks to the stored offset.
        read = std::fseek(stream, offset, SEEK_SET) == 0 &&
               std::fread(data, 1, static_cast<size_t>(size), stream) == static_cast<size_t>(size);
    }
    // The library parses the block when it is registered, so it is
    // registered again now that it holds the data.
    if (!read || !registerWithLibrary()) return 0;
    flags |= kLoaded;
    return 1;
}

// Entries read at once keep their flag, since they have no source to read from again. For the
// others the next `ensureLoaded` reads into the same block.
void SoundFile::markUnloaded() {
    if (flags & kOnDemand) flags &= ~kLoaded;
}

std::unique_ptr<SoundFile> readSoundFile(const std::string& name) {
    LayerState& s = layer();
    std::FILE* f = s.opener(name.c_str());
    if (!f) {
        if (s.missing) s.missing(name.c_str());
        return nullptr;
    }
    auto file = std::make_unique<SoundFile>();
    const int64_t size = platform::bytesLeftWithin(f, kMaxSoundFileBytes, name.c_str());
    bool ok = size > 0;
    if (ok) {
        file->size = static_cast<int>(size);
        file->owned_.resize(static_cast<size_t>(size));
        ok = std::fread(file->owned_.data(), 1, file->owned_.size(), f) == file->owned_.size();
    }
    std::fclose(f);
    if (!ok) return nullptr;
    // `data` points into the entry's own vector. Moving the `unique_ptr` keeps that address valid;
    // copying the `SoundFile` would leave the copy pointing at the original's bytes.
    file->data = file->owned_.data();
    file->flags = SoundFile::kLoaded | SoundFile::kSizeKnown;
    return file;
}

bool readSoundData(SoundFile* file, std::FILE* stream, long offset) {
    // With the size unknown, an offset of 1000 becomes 1044, the first byte after the header.
    if (!(file->flags & SoundFile::kSizeKnown)) offset += kCanonicalWaveHeader;
    if (file->size <= 0 || std::fseek(stream, offset, SEEK_SET) != 0) return false;
    if (bytesLeft(stream) < file->size) return false;
    file->owned_.resize(static_cast<size_t>(file->size));
    if (std::fread(file->owned_.data(), 1, file->owned_.size(), stream) != file->owned_.size()) return false;
    file->data = file->owned_.data();
    file->flags |= SoundFile::kLoaded | SoundFile::kSizeKnown;
    return true;
}

// ---- the layer -----------------------------------------------------------

void soundSetFileHooks(SoundFileOpener opener, SoundMissingFileFn missing) {
    LayerState& s = layer();
    s.opener = opener ? opener : openAsGiven;
    s.missing = missing;
}

const char* soundProbe(void* window) {
    LayerState& s = layer();
    if (s.probed) return nullptr;
    // Set before the result is known, so further calls return null without probing until
    // `soundRelease` clears it.
    s.probed = true;
    int code = soundLibProbe(window);
    return code == kSoundLibOk ? nullptr : soundLibErrorText(code);
}

const char* soundInit() {
    LayerState& s = layer();
    if (s.enabled) return nullptr;
    s.enabled = true;
    s.table.clear();
    s.haveTable = false;
    s.frame = 0;
    clearSlots(s);
    // `soundVoiceEnded` is the callback through which a voice that ends by itself empties its
    // slot.
    int code = soundLibInit(soundVoiceEnded, kSoundLibDefaultVoices);
    return code == kSoundLibOk ? nullptr : soundLibErrorText(code);
}

bool soundEnabled() {
    return layer().enabled;
}

int soundIsOn() {
    return layer().probed && soundLibStatus() == kSoundLibOk ? 1 : 0;
}

void soundShutdown() {
    LayerState& s = layer();
    if (!s.enabled) return;
    s.enabled = false;
    // SoundLib's voices and sample pointers go first, while the blocks they refer to still exist;
    // then the entries, then the slots, and the device last.
    soundLibFreeTable();
    s.table.clear();
    s.haveTable = false;
    clearSlots(s);
    soundLibClose();
}

void soundRelease() {
    LayerState& s = layer();
    if (!s.probed) return;
    s.probed = false;
    soundLibShutdown();
}

void soundCloseDevice() {
    soundRelease();
}

void soundCreateTable(int count) {
    LayerState& s = layer();
    // Like SoundLib's, the table is made once: replacing it would leave
    // SoundLib holding blocks of the entries it dropped.
    if (!s.enabled || s.haveTable || count < 0) return;
    s.table.clear();
    s.table.resize(static_cast<size_t>(count));
    s.haveTable = true;
    // Both tables get the same size, so an index means the same entry in each.
    soundLibCreateTable(count);
}

SoundFile* soundLoad(const std::string& name, int index, bool onDemand) {
    LayerState& s = layer();
    if (!s.enabled || index < 0 || index >= static_cast<int>(s.table.size())) return nullptr;
    std::unique_ptr<SoundFile> file;
    if (onDemand) {
        // The file is opened here just to report a missing one at once and to learn its size;
        // `ensureLoaded` opens it again for the data.
        std::FILE* f = s.opener(name.c_str());
        if (!f) {
            if (s.missing) s.missing(name.c_str());
            return nullptr;
        }
        const int64_t size = platform::bytesLeftWithin(f, kMaxSoundFileBytes, name.c_str());
        std::fclose(f);
        if (size <= 0) return nullptr;
        file = std::make_unique<SoundFile>();
        file->name = name;
        file->size = static_cast<int>(size);
        file->flags = SoundFile::kOnDemand | SoundFile::kSizeKnown;
    } else {
        file = readSoundFile(name);
    }
    return store(std::move(file), index);
}

SoundFile* soundLoadFromStream(std::FILE* stream, int index, int size, bool onDemand) {
    LayerState& s = layer();
    if (!s.enabled || !stream || size <= 0 || index < 0 || index >= static_cast<int>(s.table.size()))
        return nullptr;
    long at = std::ftell(stream);
    if (at < 0) return nullptr;
    if (static_cast<uint64_t>(size) > kMaxSoundFileBytes) {
        platform::reportOversizeFile(("sound " + std::to_string(index) + " of a resource file").c_str(),
                                     static_cast<uint64_t>(size), kMaxSoundFileBytes);
        return nullptr;
    }
    auto file = std::make_unique<SoundFile>();
    file->size = size;
    file->flags = SoundFile::kSizeKnown;
    if (onDemand) {
        // The entry keeps the stream and position instead of the data, so the caller must leave
        // the stream open for as long as the entry may be loaded.
        file->stream = stream;
        file->offset = at;
        file->flags |= SoundFile::kOnDemand;
    } else if (!readSoundData(file.get(), stream, at)) {
        return nullptr;
    }
    return store(std::move(file), index);
}

SoundFile* soundTableEntry(int index) {
    LayerState& s = layer();
    if (index < 0 || index >= static_cast<int>(s.table.size())) return nullptr;
    return s.table[index].get();
}

int soundTableSize() {
    return static_cast<int>(layer().table.size());
}

// Called once per frame. A looped source whose `lastFrame` is 7 survives the sweep at frame 7; the
// counter then becomes 8, and without renewal the next sweep stops it.
int soundStopStale() {
    LayerState& s = layer();
    if (!s.enabled) return 0;
    for (int i = 0; i < kSoundVoiceSlots; ++i) {
        SoundSource* src = s.slots[i];
        if (src && src->playing && !src->oneShot && src->lastFrame != s.frame) {
            soundLibStop(src->voice);
            src->forgetVoice();
            s.slots[i] = nullptr;
        }
    }
    // Runs after the stops, so the places they free go to waiting voices in the same frame.
    soundLibService();
    return ++s.frame;
}

void soundStopAll() {
    LayerState& s = layer();
    for (int i = 0; i < kSoundVoiceSlots; ++i) {
        if (!s.slots[i]) continue;
        // SoundLib does not call back for voices stopped this way, so the slot is emptied here.
        soundLibStop(i);
        s.slots[i]->forgetVoice();
        s.slots[i] = nullptr;
    }
}

// Returns the former volume on the caller's scale, so it can be passed back to restore it.
// SoundLib holds whole hundredths of a decibel: 1 is set as 0.99, stored as -8, read as about
// 0.9908 and returned as about 1.0008, which the clamp brings back to 1.
float soundSetMasterVolume(float v) {
    if (!layer().enabled) return v;
    float previous = soundLibGetMasterVolume();
    soundLibSetMasterVolume(std::clamp(v, 0.0f, 1.0f) * kVolumeScale);
    return previous / kVolumeScale;
}

int soundFrameCounter() {
    return layer().frame;
}

// SoundLib's service step calls this after the voice has left its list, so there is nothing to
// stop here. That step also runs inside `soundLibPlay`, so slots can empty during a play call.
void soundVoiceEnded(int voiceId) {
    LayerState& s = layer();
    if (voiceId < 0 || voiceId >= kSoundVoiceSlots || !s.slots[voiceId]) return;
    s.slots[voiceId]->forgetVoice();
    s.slots[voiceId] = nullptr;
}

// Takes the lowest free slot; the source then plays under that number as its voice id.
int soundTakeSlot(SoundSource* source) {
    LayerState& s = layer();
    for (int i = 0; i < kSoundVoiceSlots; ++i) {
        if (!s.slots[i]) {
            s.slots[i] = source;
            return i;
        }
    }
    return -1;
}

// Neither stops the voice nor tells the source; the caller does both where needed.
void soundFreeSlot(int slot) {
    if (slot >= 0 && slot < kSoundVoiceSlots) layer().slots[slot] = nullptr;
}

SoundSource* soundSlot(int slot) {
    return slot >= 0 && slot < kSoundVoiceSlots ? layer().slots[slot] : nullptr;
}
