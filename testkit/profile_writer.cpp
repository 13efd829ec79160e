// Driver profiles, previews and recording stubs written for fixtures.
#include "testkit/profile_writer.h"

#include <algorithm>
#include <cstdio>

#include "platform/byte_writer.h"
#include "platform/fs.h"
#include "platform/storage.h"
#include "testkit/anm_state_writer.h"

namespace testkit::profile {

// Builds the byte streams of driver profiles and packs them into compound files. The stream
// builders stand alone and return plain bytes; soundGame joins several into one saved game, and
// profileBytes lays a whole Profile out as streams and nested storages. The functions that write
// files put them in the current folder. A preview record keeps only the low byte of each header
// value, so a year is best given as two digits: 2026 would be stored as 234.
std::vector<uint8_t> previewRecord(int w, int h, int day, int month, int year, int hour, int minute,
                                   const std::vector<uint8_t>& pixels) {
    constexpr size_t kHeaderBytes = 100;
    std::vector<uint8_t> out(kHeaderBytes + pixels.size(), 0);
    const int header[] = {w, h, day, month, year, hour, minute, 0};
    for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(header[i]);
    std::copy(pixels.begin(), pixels.end(), out.begin() + kHeaderBytes);
    return out;
}

std::vector<uint8_t> countingPixels(int w, int h, int first) {
    std::vector<uint8_t> p(static_cast<size_t>(w * h));
    // Values wrap after 255, so counting from 0 the pixel at index 256 is 0 again.
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(first + static_cast<int>(i));
    return p;
}

std::vector<uint8_t> envStream(double hour, double weatherPhase, double weatherValue) {
    platform::ByteWriter w;
    w.f64(hour);
    w.f64(weatherPhase);
    w.f64(weatherValue);
    return w.take();
}

std::vector<uint8_t> statStream(int32_t count, const std::vector<int32_t>& values) {
    platform::ByteWriter w;
    w.i32(count);
    for (int32_t v : values) w.i32(v);
    return w.take();
}

std::vector<uint8_t> deviceStream(const std::string& name, const std::vector<uint8_t>& record) {
    // The name's field: 256 bytes, at most 255 of them the name, NUL-padded.
    constexpr size_t kNameBytes = 256;
    std::vector<uint8_t> out(kNameBytes + record.size(), 0);
    // The vector starts zeroed, so a name of 300 characters is cut to 255 and still ends in a zero
    // byte.
    std::copy_n(name.begin(), std::min(name.size(), kNameBytes - 1), out.begin());
    std::copy(record.begin(), record.end(), out.begin() + kNameBytes);
    return out;
}

std::vector<uint8_t> bindingsRecord(const std::vector<int32_t>& primary,
                                    const std::vector<int32_t>& secondary) {
    platform::ByteWriter w;
    // Missing codes become -1 and those past 47 are dropped, so the secondary codes start at word
    // 47 whatever the lists' lengths.
    for (size_t i = 0; i < 47; ++i) w.i32(i < primary.size() ? primary[i] : -1);
    for (size_t i = 0; i < 47; ++i) w.i32(i < secondary.size() ? secondary[i] : -1);
    return w.take();
}

std::vector<uint8_t> emptyAnmStream() {
    return anm::stateStream({}, {});
}

// The parts agree with each other: the count of 5 matches the five values, and the 72 by 54
// preview gets exactly that many pixels.
SavedGame soundGame(const std::string& name, double hour, double weatherValue,
                    const std::vector<uint8_t>& xai) {
    SavedGame g;
    g.name = name;
    g.streams = {{"XAI", xai},
                 {"env", envStream(hour, 0.25, weatherValue)},
                 {"stat", statStream(5, {1, 2, 0, 7, 8})},
                 {"anm", emptyAnmStream()},
                 {"cont", previewRecord(72, 54, 15, 12, 26, 9, 30, countingPixels(72, 54))}};
    return g;
}

std::vector<uint8_t> settingsStream(int32_t logo, int32_t photo) {
    platform::ByteWriter w;
    w.i32(logo);
    w.i32(photo);
    return w.take();
}

// Works in memory and returns the bytes without a commit. Unset optional parts leave their stream
// out altogether, which differs from writing an empty one.
std::vector<uint8_t> profileBytes(const Profile& p) {
    auto file = platform::CompoundFile::create("");
    platform::Storage& root = file->root();
    if (p.settings) root.writeStream("settings", *p.settings);
    if (p.version) {
        platform::ByteWriter w;
        w.i32(*p.version);
        root.writeStream("ver", w.data());
    }
    for (size_t i = 0; i < p.devices.size(); ++i) {
        char name[32];
        // The modulo keeps the number at three digits, so names repeat from the 1001st device on.
        std::snprintf(name, sizeof name, "$dev_%03u", static_cast<unsigned>(i % 1000));
        root.writeStream(name, p.devices[i].bytes);
    }
    // Without hasGames the storage is missing and any games are ignored; with it and no games, the
    // storage exists but is empty.
    if (p.hasGames) {
        platform::Storage* games = root.createStorage("listofgames", true);
        for (const SavedGame& g : p.games) {
            platform::Storage* game = games->createStorage(g.name, true);
            for (const Stream& s : g.streams) game->writeStream(s.name, s.bytes);
        }
    }
    return file->toBytes();
}

void writeProfile(const std::string& driverName, const Profile& profile) {
    const std::vector<uint8_t> bytes = profileBytes(profile);
    platform::writeFile("./" + driverName + ".pl1", bytes.data(), bytes.size());
}

void writeRecordingStub(const std::string& name, const std::optional<std::vector<uint8_t>>& preview) {
    const char stub[] = "recording";
    // One less than the array size leaves out the literal's closing zero byte.
    platform::writeFile("./" + name + ".tr", stub, sizeof stub - 1);
    // Without a preview no ".mvp" is written, and one already there is left as it is.
    if (!preview) return;
    auto file = platform::CompoundFile::create("./" + name + ".mvp");
    file->root().writeStream("cont", *preview);
    file->commit();
}

}  // namespace testkit::profile
