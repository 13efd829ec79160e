// make_fuzz_seeds <repository root>: writes the seed files of the fuzz
// targets of the readers that take files from disk, session messages and
// settings, with the testkit's writers (the engine's own record writer for
// saved object records). Run it again after a writer or an input layout
// changes; the seeds are kept in the repository.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/rules/multiplayer.h"
#include "ai/world/module_section_records.h"
#include "ai/world/player_list.h"
#include "ai/world/saved_state.h"
#include "ai/world/world_registries.h"
#include "engine/binary_io.h"
#include "engine/matrix.h"
#include "engine/qv_object.h"
#include "moving/roadside_record.h"
#include "platform/byte_writer.h"
#include "platform/storage.h"
#include "platform/text.h"
#include "testkit/anm_obj_record_writer.h"
#include "testkit/anm_state_writer.h"
#include "testkit/b3d_writer.h"
#include "testkit/damaged_saved_state.h"
#include "testkit/effect_event_writer.h"
#include "testkit/glow_block_writer.h"
#include "testkit/item_message_writer.h"
#include "testkit/midi_writer.h"
#include "testkit/net_table_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/profile_writer.h"
#include "testkit/road_file_writer.h"
#include "testkit/sample_font.h"
#include "testkit/session_writer.h"
#include "testkit/sim_run.h"
#include "testkit/sim_world.h"
#include "testkit/tech_file_writer.h"
#include "testkit/vehicle_message_writer.h"
#include "testkit/wave_writer.h"
#include "testkit/weather_ini_writer.h"
#include "testkit/world_object_message_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Set once by main before the first seeder runs. The corpus folders below are written relative to
// it.
fs::path root;
// Goes from false to true and never back: a seeder that can't write sets it and the rest still
// run, and main turns it into the exit status.
bool failed = false;

// Writes one input file and replaces a file of the same name, so a second run refreshes the corpus
// in place. A seed that has been renamed or dropped here leaves its old file behind, since nothing
// in this program deletes files.
void seed(const std::string& folder, const std::string& name, const Bytes& bytes) {
    // With an absolute folder the / operator drops root and keeps the folder alone;
    // savedStateSeeds passes such paths.
    const fs::path dir = root / folder;
    std::error_code ec;
    // The error code is not looked at: a folder that can't be made shows itself when the file in
    // it fails to open.
    fs::create_directories(dir, ec);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in its failed state and the write then does nothing, so this
    // one check covers both steps.
    if (!out) {
        std::fprintf(stderr, "cannot write %s/%s\n", dir.string().c_str(), name.c_str());
        failed = true;
    }
}

// Takes the text by its length and adds no terminator, so zero bytes inside it reach the file. The
// tech file seed and the data file seeds rely on that.
void seed(const std::string& folder, const std::string& name, const std::string& text) {
    seed(folder, name, Bytes(text.begin(), text.end()));
}

// Takes its first argument by value: the caller's bytes stay as they were, and calls can be nested
// to join several parts.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- session messages

void sessionSeeds() {
    namespace s = testkit::session;
    using Script = s::Script;
    const std::string folder = "platform/fuzz/corpus/session_message_fuzz";
    const s::Guid app = {'f', 'u', 'z', 'z', 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    const s::Bytes payload = {'e', 'v', 'e', 'n', 't'};

    // Two stations join, make players and a group, and talk; one leaves.
    Script join(Script::kHost);
    // The script is fixed in advance and can't read the host's answers, so its later steps count
    // on the numbers 0x1001, 0x1002 and 0x1003 for alpha, beta and qvgroup, in the order of the
    // three create requests. Adding or moving a create request means going over the numbers in the
    // steps after it.
    join.step(Script::kConnect, 0)
        .step(Script::kReliable, 0, s::hello(app, false))
        .step(Script::kReliable, 0, s::createRequest(1, false, "alpha"))
        .step(Script::kConnect, 1)
        .step(Script::kReliable, 1, s::hello(app, false))
        .step(Script::kReliable, 1, s::createRequest(1, false, "beta"))
        .step(Script::kReliable, 1, s::createRequest(2, true, "qvgroup"))
        .step(Script::kReliable, 1, s::groupAddRequest(0x1003, 0x1002))
        .step(Script::kReliable, 0, s::data(0x1001, 0, payload))
        .step(Script::kUnreliable, 1, s::data(0x1002, 0x1003, payload))
        .step(Script::kReliable, 1, s::destroyRequest(0x1002))
        .step(Script::kWait, 10)
        .step(Script::kLost, 0);
    seed(folder, "host_join", join.bytes());

    // A station that asks about the session, one of another application,
    // one that never says hello and one that floods.
    Script hostile(Script::kHost);
    // Each kind of station has its own number, 2 to 5, so that one being turned away doesn't end
    // the steps of the next. Only station 5 says a plain hello for the right application before it
    // goes on.
    hostile.step(Script::kConnect, 2)
        .step(Script::kReliable, 2, s::hello(app, true))
        .step(Script::kConnect, 3)
        .step(Script::kReliable, 3, s::hello(s::Guid{}, false))
        .step(Script::kConnect, 4)
        .step(Script::kReliable, 4, s::data(0x1001, 0, payload))
        .step(Script::kConnect, 5)
        .step(Script::kReliable, 5, s::hello(app, false))
        .step(Script::kReliable, 5, s::createRequest(9, false, ""))
        .step(Script::kReliable, 5, s::createRequest(10, false, ""))
        .step(Script::kBusyOrRoster, 5);
    // Eighty equal messages with no wait between them; the wait comes only after the last.
    for (int i = 0; i < 80; ++i) hostile.step(Script::kReliable, 5, s::data(0x1001, 0, payload));
    // The last step's three bytes are written by hand and not by one of the message helpers, so
    // they need not form a message at all.
    hostile.step(Script::kWait, 60).step(Script::kReliable, 5, s::Bytes{200, 1, 2});
    seed(folder, "host_hostile", hostile.bytes());

    // A guest's welcome with its roster, players coming and going, data.
    Script guest(Script::kGuest);
    // The welcome's roster already holds 0x1001 and 0x1002, so the object created after it takes
    // 0x1003; the data is addressed to that one and the destroy message then takes away the same
    // number.
    guest
        .step(Script::kReliable, 0,
              s::welcome(0, app, 8, 2, "qvgroup",
                         {{0x1001, false, "host", true}, {0x1002, true, "qvgroup", true}}))
        .step(Script::kBusyOrRoster, 0)
        .step(Script::kReliable, 0, s::created(0x1003, false, 0, "other"))
        .step(Script::kReliable, 0, s::data(0x1001, 0x1003, payload))
        .step(Script::kReliable, 0, s::destroyed(0x1003))
        .step(Script::kLost, 0);
    seed(folder, "guest_welcome", guest.bytes());

    Script damaged(Script::kGuest);
    s::Bytes cut = s::welcome(0, app, 8, 2, "qvgroup", {{0x1001, false, "host"}});
    // Three bytes off the end leave the start of the welcome whole, so the reader gets as far as
    // the roster before the data runs out. The subtraction needs a message of at least three
    // bytes.
    cut.resize(cut.size() - 3);
    damaged.step(Script::kReliable, 0, cut).step(Script::kBusyOrRoster, 0);
    seed(folder, "guest_damaged_roster", damaged.bytes());
}

// ---- tech files

void techSeeds() {
    using testkit::TechClass;
    const std::string folder = "physics/fuzz/corpus/tech_file_fuzz";
    testkit::TechListWriter list;
    list.addVehicle(TechClass::Cars, "car1");
    // The car's section goes into the list's own text, while the tractor's goes into a separate
    // writer, because the list names a second file, trucks2.tch, for it.
    testkit::addMinimalVehicle(list.ini(), "car1");
    list.ini().set("car1", "rs0", "-0.6 1 -0.2").set("car1", "Corner_Mark_1", "1 2 3");
    list.ini().set("car1", "TachScale", "50 240").set("car1", "suspension", "0.3 0.3 0.3 0.3");
    list.addVehicle(TechClass::Tractors, "tractor", "trucks2.tch");
    testkit::addTrashObject(list.ini(), 1, 250.0, "box01");
    testkit::IniWriter second;
    testkit::addMinimalVehicle(second, "tractor", "trk_");
    second.set("tractor", "driving_wheels", "0 0 1 1").set("tractor", "trailer_type", "tank");
    std::string withSecond = list.text();
    // A zero byte parts the list from the second tech file within one input. It is pushed as a
    // character because appending the literal "\0" as a C string would add nothing.
    withSecond.push_back('\0');
    withSecond += second.text();
    seed(folder, "list_and_tech_file", withSecond);

    testkit::TechListWriter trash;
    // The three objects differ in both numbers: 100 and 0.5, 200 and 1.0, 300 and 1.5.
    for (int n = 1; n <= 3; ++n) testkit::addTrashObject(trash.ini(), n, 100.0 * n, "", 0.5 * n);
    seed(folder, "roadside_objects", trash.text());
}

// ---- road files from disk

void worldSeeds() {
    const std::string folder = "ai/world/fuzz/corpus/world_file_fuzz";
    testkit::RoadFileWriter gdat;
    // The nodes stand at the two ends of the polyline that follows, (0, 0, 0) and (100, 0, 0);
    // move one and the other has to move with it.
    gdat.room("room1").node("node_a", {0, 0, 0}).node("node_b", {100, 0, 0});
    gdat.polyline({{0, 0, 0}, {50, 5, 0}, {100, 0, 0}});
    seed(folder, "gdat.way", gdat.bytes());

    testkit::RoadFileWriter wtwr("AB");
    testkit::RoadNodeSpec framed;
    framed.name = "node_store_0000";
    framed.position = {10, 20, 0};
    framed.withFrame = true;
    wtwr.room("room1").node(framed).node("cross", {60, 20, 0}, 2);
    // The first and last points are the positions of node_store_0000 and cross, so the curve joins
    // the two nodes of room1. It is added before room2 is begun.
    wtwr.spline({{10, 20, 0}, {30, 25, 0}, {45, 15, 0}, {60, 20, 0}}, 1);
    wtwr.room("room2").node("end", {200, 0, 0});
    seed(folder, "wtwr.way", wtwr.bytes());

    Bytes cut = wtwr.bytes();
    // Keeps two thirds, rounded down, of the complete file with both rooms: 300 bytes would become
    // 200. The cut falls wherever that lands, not at the end of a record.
    cut.resize(cut.size() * 2 / 3);
    seed(folder, "cut.way", cut);
}

// ---- pictures from disk

// The fuzz target's own header: the texture format and the sector reader's
// offsets and counts.
Bytes pictureInput(uint8_t format, const Bytes& file) {
    // The header is 33 bytes: one for the format, four offsets and four counts of four bytes each.
    // All offsets come before all counts, and the fuzz target has to take them in this order or it
    // would read the picture from the wrong place.
    platform::ByteWriter w;
    w.u8(format);
    // Offsets and counts pair up by position: 64 from 0, 1500 from 10, 16 from 600 and 512 from
    // 700. The second read overlaps the first, and with a file shorter than 700 bytes the last one
    // begins past its end.
    const uint32_t offsets[4] = {0, 10, 600, 700};
    const uint32_t counts[4] = {64, 1500, 16, 512};
    for (uint32_t o : offsets) w.u32(o);
    for (uint32_t c : counts) w.u32(c);
    return concat(w.data(), file);
}

void pictureSeeds() {
    const std::string folder = "render/fuzz/corpus/picture_file_fuzz";
    testkit::TgaPicture tga;
    tga.width = 4;
    tga.height = 2;
    tga.pixelBits = 16;
    // Eight pixels for the 4 x 2 picture, two bytes each with the low byte first: the low byte
    // climbs 0, 9, 18 up to 63 while the high byte stays 0x7c, so the last pixel is 0x7c3f.
    for (int i = 0; i < 8; ++i) tga.pixels.insert(tga.pixels.end(), {static_cast<uint8_t>(i * 9), 0x7c});
    seed(folder, "tga16", pictureInput(1, testkit::tgaFile(tga)));

    testkit::TgaPicture levels;
    levels.width = 4;
    levels.height = 4;
    levels.imageType = 1;
    levels.pixelBits = 8;
    // Four colours of three bytes. The pixels below use 1 in the picture, 2 in the first smaller
    // level and 3 in the last, so each level has a colour of its own and the highest index is the
    // map's last entry.
    levels.colourMap = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    levels.pixels.assign(16, 1);
    // The sizes halve from the 4 x 4 picture to 2 x 2 and 1 x 1, and each level carries exactly
    // width times height indices: four, then one.
    levels.levels = {{1, 2, 2, {2, 2, 2, 2}}, {2, 1, 1, {3}}};
    levels.pixelFormat = std::array<uint32_t, 4>{8, 0, 0, 0};
    seed(folder, "tga8_levels", pictureInput(2, testkit::tgaFile(levels)));

    seed(folder, "mask", pictureInput(2, testkit::maskFile("MASK", 4, 2, {0, 0, 0, 5, 6, 7, 0, 9})));
    seed(folder, "mask16", pictureInput(6, testkit::maskFile("MS16", 3, 2, {0, 0x7c00, 0x3e0, 1, 0, 2})));
    // A width of 0 with a height of 3 makes no pixels, so the empty list agrees with the size. In
    // the two masks above the lists hold 4 x 2 = 8 and 3 x 2 = 6 values.
    seed(folder, "mask_empty", pictureInput(1, testkit::maskFile("MASK", 0, 3, {})));
    Bytes rgb;
    // Three bytes for each of 256 entries, 768 in all. The first climbs as the third falls, so
    // entry 10 is 10, 0, 245 and a shifted read would show.
    for (int i = 0; i < 256; ++i)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)});
    seed(folder, "plm", pictureInput(3, testkit::plmFile(rgb)));
    seed(folder, "menu_font", pictureInput(1, testkit::sampleMenuFont()));
    seed(folder, "bitmap_font",
         pictureInput(
             0, testkit::bitmapFontFile(65, 4, 3, {3, 4}, {{"#.#", ".#.", "#.#"}, {"##", "##", "##"}})));
}

// ---- sound files and blocks

Bytes soundInput(uint32_t offset, uint32_t size, bool onDemand, const Bytes& file) {
    // Nine bytes stand before the file: offset, size and the on-demand flag. The offset counts
    // from the start of the file that follows, not from the start of the input.
    platform::ByteWriter w;
    w.u32(offset);
    w.u32(size);
    w.u8(onDemand ? 1 : 0);
    return concat(w.data(), file);
}

void soundSeeds() {
    const std::string folder = "sound/fuzz/corpus/sound_stream_fuzz";
    const testkit::WaveSpec mono{22050, 8, 1, 1};
    const testkit::WaveSpec stereo{44100, 16, 2, 1};
    const Bytes a = testkit::waveFile(mono, testkit::sinePcm(mono, 440, 0.5, 64));
    const Bytes b = testkit::waveFile(stereo, testkit::sinePcm(stereo, 220, 0.25, 32));
    seed(folder, "mono8", soundInput(0, static_cast<uint32_t>(a.size()), false, a));
    // A resource file: a header, then the sample, read on demand.
    Bytes pack(8, 'H');
    // The sample now starts after the eight filler bytes, so the offset given below must stay
    // equal to the filler's length; the size is the sample's alone, not the pack's.
    pack = concat(pack, b);
    seed(folder, "stereo16_in_pack", soundInput(8, static_cast<uint32_t>(b.size()), true, pack));
    // The size is a fixed 4000 and not taken from the file, whose own data size is damaged as
    // well, so neither number can be relied on by the reader.
    seed(folder, "damaged",
         soundInput(0, 4000, false,
                    testkit::damagedWaveFile(mono, testkit::sinePcm(mono, 440, 0.5, 16),
                                             testkit::WaveDamage::DataSizeHuge)));
}

// Music folders: an input is an extension choice, the number of extra
// names, the names (each ended by a newline), then the files' contents.
Bytes musicInput(uint8_t extension, const std::vector<std::string>& names, const Bytes& contents) {
    // The braces make a vector of two elements. The count has one byte, so 256 names would be
    // written as 0. For the "wave" seed the input is 0, 2, "intro" and "Road song" with a newline
    // each, and the contents begin at byte 2 + 6 + 10 = 18.
    Bytes out{extension, static_cast<uint8_t>(names.size())};
    for (const std::string& n : names) {
        out.insert(out.end(), n.begin(), n.end());
        // The newline is the only mark between names, so a name that holds one would be taken for
        // two and the contents would be read from the wrong place.
        out.push_back('\n');
    }
    return concat(out, contents);
}

void musicSeeds() {
    const std::string folder = "sound/fuzz/corpus/music_fuzz";
    const testkit::WaveSpec mono{22050, 16, 1, 1};
    const Bytes wave = testkit::waveFile(mono, testkit::sinePcm(mono, 440, 0.5, 32));
    seed(folder, "wave", musicInput(0, {"intro", "Road song"}, wave));
    seed(folder, "midi", musicInput(1, {}, testkit::oneNoteMidi()));
    // Names with the shape of paths, and contents that are 300 equal bytes instead of a wave or
    // MIDI file.
    seed(folder, "not_music", musicInput(2, {"..", "a/b", "third"}, Bytes(300, 0x55)));
}

// ---- the replication table file

void replicaTableSeeds() {
    const std::string folder = "net/fuzz/corpus/replica_table_file_fuzz";
    testkit::NetTableWriter table;
    // Two lines give the same kind and name and differ in their number and last argument.
    table.line(12, "SPACE", "space", true)
        .line(13, "SPACE", "space", false)
        .line(15, "SWITCH", "lamp", false);
    table.line(16, "SWITCH", "plain", false)
        .line(17, "SPACE", "lamp", false)
        .line(18, "SPACE", "nowhere", false);
    seed(folder, "net.cfg", table.text());
    // Raw text for what the table writer's typed numbers can't express: a negative number, one
    // just past the 32-bit signed maximum of 2147483647, a word in the number's place, a line
    // pushed 70 columns to the right, and tabs with a carriage return.
    seed(folder, "odd.cfg",
         std::string("-5 SPACE space\n2147483648 SWITCH lamp\nabc SWITCH lamp SEND\n") +
             std::string(70, ' ') + "1 SPACE space\n20\tSPACE\tspace\r\n");
}

// ---- saved object records and settings numbers

void putFloat(std::FILE* f, float v) {
    // The float goes out through the integer writer, so its bit pattern is copied and not its
    // value converted: 1.0f is written as 0x3F800000, where a cast to int would write 1.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeInt(f, static_cast<int>(bits));
}

void recordSeeds() {
    const std::string folder = "engine/fuzz/corpus/object_record_fuzz";
    // The object's save and the number writers need an open FILE, so this seeder can't go through
    // seed() and has to make its folder and record its failures itself.
    const std::string path = (root / folder / "records").string();
    std::error_code ec;
    fs::create_directories(root / folder, ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        failed = true;
        return;
    }
    // Kind bytes as the fuzz target takes them: 0 object, 1 matrix, 2 vector
    // and float, 3 numbers, 4 use what was read.
    qvObject a, b;
    // Must come before the saves, so that the two objects are written as linked.
    b.linkAfter(&a);
    std::fputc(0, f);
    a.save(f);
    std::fputc(0, f);
    b.save(f);
    std::fputc(1, f);
    const qvMatrix m = translationMatrix(1, 2, 3);
    // The rows go out one after another, x, y, z each, with nothing between them and no count in
    // front.
    for (const qvVector& r : m.row)
        for (float v : {r.x, r.y, r.z}) putFloat(f, v);
    for (int k = 0; k < 3; ++k) {
        std::fputc(2, f);
        // The twelve floats run from 0 to 11 over the three records, the last being 8, 9, 10, 11,
        // so each value tells where it was written.
        for (int i = 0; i < 4; ++i) putFloat(f, static_cast<float>(k * 4 + i));
    }
    std::fputc(3, f);
    // The order int, short, float is the record's layout; 300 doesn't fit in one byte, so a short
    // read at the wrong width comes out different.
    writeInt(f, -7);
    writeShort(f, 300);
    putFloat(f, 1.0f);
    std::fputc(4, f);
    // fclose stands first so that the file is closed even when failed is already true; the other
    // way round the short circuit would skip it. Its result also reports buffered data that
    // couldn't be written.
    failed = std::fclose(f) != 0 || failed;
}

void anmStateSeeds() {
    namespace anm = testkit::anm;
    const std::string folder = "engine/fuzz/corpus/anm_state_fuzz";
    // Divided by 1000, each entry's number gives one from the first list: 3 gives 0, and 200017
    // and 200499 give 200. In the seed cut short below, 1001 goes with 1 in the same way. Keep the
    // two lists in step when adding entries.
    seed(folder, "classes",
         anm::stateStream({0, 200}, {{3, "ab", {1, 2, 3}}, {200017, "", {}}, {200499, "BA", {9}}}));
    seed(folder, "empty", anm::stateStream({}, {}));
    Bytes lying = anm::stateStream({1}, {{1001, "zz", {4, 5}}});
    // Half of a well-formed stream: whatever its beginning announces, the second half of the bytes
    // is gone.
    lying.resize(lying.size() / 2);
    seed(folder, "truncated", lying);
}

void iniSeeds() {
    const std::string folder = "engine/fuzz/corpus/ini_number_fuzz";
    testkit::IniWriter truck;
    // One number in several spellings: 0x258 is 600 in hexadecimal, and 010 is ten or eight
    // depending on whether a leading zero means octal.
    truck.set("ENV", "xres", "800").set("ENV", "yres", "0x258").set("ENV", "cres", "010");
    truck.set("ENV", "xstretch", "2").set("ENV", "ystretch", "No").set("ENV", "numdev", "");
    // 2.5e-1 is 0.25, and -0x7fffffff is -2147483647, one above the smallest 32-bit number.
    truck.set("RENDER", "scale_time", "2.5e-1").set("RENDER", "clear", "-0x7fffffff");
    // 1e300 fits a double but not a float, 70000 is beyond 16 bits, and 3.5kg starts as a number
    // and ends as text.
    truck.set("CAR", "big", "1e300").set("CAR", "short", "70000").set("CAR", "text", "3.5kg");
    seed(folder, "truck.ini", truck.text());
}

// The display keys of "truck.ini" as the application reads them.
void displaySettingsSeeds() {
    const std::string folder = "engine/fuzz/corpus/display_settings_fuzz";
    testkit::IniWriter usual;
    usual.set("ENV", "xres", "800").set("ENV", "yres", "600").set("ENV", "cres", "2");
    usual.set("ENV", "numdev", "1").set("ENV", "zres", "16").set("ENV", "fullscreen", "off");
    usual.set("ENV", "xstretch", "2").set("ENV", "ystretch", "1").set("RENDER", "zbuf", "on");
    seed(folder, "usual.ini", usual.text());
    testkit::IniWriter extreme;
    // The values lie at or near the ends of the 32-bit range, where negating, adding one or
    // multiplying overflows: -2147483648 has no positive counterpart in an int.
    extreme.set("ENV", "xres", "16384").set("ENV", "yres", "1").set("ENV", "cres", "-2147483648");
    extreme.set("ENV", "numdev", "-2147483648").set("ENV", "zres", "2147483647");
    extreme.set("ENV", "xstretch", "2147483647").set("ENV", "ystretch", "-5").set("ENV", "langv", "eng");
    seed(folder, "extreme.ini", extreme.text());
}

// ---- moving-item messages

void itemMessageSeeds() {
    const std::string folder = "moving/fuzz/corpus/item_message_fuzz";
    // The message helpers take these two numbers to say which item is meant. The seed names follow
    // the first one: 0 for the item on the host, 70003 for the copy.
    const int host = 0, copy = 70003;
    const qvVector up(0, 0, 1), none;
    seed(folder, "hit_on_host",
         testkit::hitMessage(host, copy, qvVector(0.5f, 0, 0.5f), qvVector(1, 0, 0), 0.02f,
                             qvVector(-2, 0, 0), qvVector(0, 0, 1)));
    seed(folder, "hit_on_copy",
         testkit::hitMessage(copy, host, qvVector(1.5f, 0, 0.5f), up, 0.02f, none, none));
    Bytes cut = testkit::hitMessage(host, copy, none, up, 0.02f, none, none);
    // resize cuts only while the message is longer than 200 bytes; a shorter one would be filled
    // up with zeros instead. The same holds for the other fixed lengths used for cut seeds further
    // down.
    cut.resize(200);
    seed(folder, "hit_cut", cut);
    seed(folder, "woken", testkit::shortMessage(host, 3));
    seed(folder, "at_rest", testkit::shortMessage(copy, 4));
    // The second and third rows are turned by about 80 degrees round the x axis (cosine 0.17, sine
    // 0.98), with the position left at its default: a post lying almost flat.
    const qvMatrix fallen(qvVector(1, 0, 0), qvVector(0, 0.17f, 0.98f), qvVector(0, -0.98f, 0.17f),
                          qvVector());
    seed(folder, "node_fallen", testkit::nodeFallenMessage(host, "post1", fallen));
    seed(folder, "node_unterminated", testkit::nodeFallenMessage(copy, "post1", fallen, false));
    seed(folder, "node_long_name", testkit::nodeFallenMessage(host, std::string(120, 'n'), fallen));
}

// ---- roadside objects: their messages and their state record

void roadsideSeeds() {
    const std::string messages = "moving/fuzz/corpus/roadside_message_fuzz";
    seed(messages, "variant_on_host", testkit::variantMessage(0, 1, 1));
    seed(messages, "variant_on_copy", testkit::variantMessage(70003, 1, 1));
    seed(messages, "variant_out_of_range", testkit::variantMessage(70003, 1, 9));
    Bytes cut = testkit::variantMessage(70003, 1, 1);
    cut.resize(12);
    seed(messages, "variant_cut", cut);
    seed(messages, "score", testkit::scoreMessage(80003, 0, 5, "score_sign"));
    // The extra argument replaces the size the helper would otherwise give, so the record's stated
    // size and its real contents disagree.
    seed(messages, "score_size_too_large", testkit::scoreMessage(80003, 0, 5, "score_sign", 60));
    // The -1 only fills the size's place so that the last argument can be given; false leaves the
    // name without its terminator.
    seed(messages, "score_unterminated", testkit::scoreMessage(80003, 0, 5, "score_sign", -1, false));
    seed(messages, "score_on_host", testkit::scoreMessage(0, 0, 5, "score_sign"));

    const std::string records = "moving/fuzz/corpus/roadside_record_fuzz";
    RoadsideRecord r;
    r.aoNumber = 31;
    r.subtype = 2;
    r.scheduled = 1;
    r.V = qvVector(1, 0, 0);
    setRoadsideName(r.roomName, "room0001");
    setRoadsideName(r.nodeName, "barrier");
    seed(records, "running", writeRoadsideRecord(r));
    Bytes unterminated = writeRoadsideRecord(r);
    // Overwrites everything from byte 92 on, terminators included, so no zero is left to end a
    // name. The 92 is tied to the record's layout: if fields before the names change size, it has
    // to change too.
    std::fill(unterminated.begin() + 92, unterminated.end(), 'n');
    seed(records, "names_unterminated", unterminated);
    Bytes shortRecord = writeRoadsideRecord(r);
    // 120 lies past byte 92, so this cut comes after the names have begun and the fields before
    // them stay whole.
    shortRecord.resize(120);
    seed(records, "short", shortRecord);
}

// ---- a guest copy's replicated channels: a selector byte (even: velocities,
// odd: flags) before each value

Bytes replicated(uint8_t selector, const Bytes& value) {
    // The braces make a vector holding the selector as its one byte; with parentheses it would
    // hold that many zeros, which for selector 0 is nothing.
    Bytes b{selector};
    return concat(b, value);
}

void replicatedStateSeeds() {
    const std::string folder = "moving/fuzz/corpus/replicated_state_fuzz";
    const qvVector none;
    seed(folder, "velocities", replicated(0, testkit::velocityValue(qvVector(-3, 0, 0), qvVector(0, 2, 0))));
    // Two values in one input, each behind its own selector, so that the second is applied to what
    // the first has left.
    seed(folder, "flags_then_velocities",
         concat(replicated(1, testkit::flagsValue(3)),
                replicated(0, testkit::velocityValue(qvVector(0, 0, -1), none))));
    // The first velocity has a length of about 198 (140 times the square root of 2), and the
    // second value puts 9000 in the other vector with the first one at its default.
    seed(folder, "fast_and_spinning",
         concat(replicated(0, testkit::velocityValue(qvVector(140, -140, 0), qvVector(40, 0, 0))),
                replicated(0, testkit::velocityValue(none, qvVector(0, 0, 9000)))));
    Bytes cut = replicated(0, testkit::velocityValue(qvVector(1, 1, 1), none));
    // Keeps the selector and twelve bytes of the value, so the channel is chosen properly but its
    // value is incomplete.
    cut.resize(13);
    seed(folder, "cut", cut);
}

void weatherSeeds() {
    const std::string folder = "effects/fuzz/corpus/weather_ini_fuzz";
    seed(folder, "sample.ini", testkit::sampleWeatherText());
    testkit::WeatherIniWriter odd;
    // Spacing and signs come first: a negative second number, and tabs, doubled in one place, as
    // the only separators at the front.
    odd.set(1, "fog_goodday", "300 -10").set(1, "moon_badnight", "\t7\t\t8 9 10");
    // A single letter, a number too large for a float, and nan, which compares false with every
    // bound and so passes a range check written as two rejections.
    odd.set(2, "fogn_goodday", "N").set(2, "fogf_badday", "1e300").set(2, "frpl_goodday", "nan");
    odd.set(3, "rain", "On").set(3, "sun", "").set(3, "thund", "off");
    // The first number is beyond 32 bits, the second isn't a number and the third has a letter
    // after its digits.
    odd.set(8, "envamb_goodsset", "99999999999 abc 12x");
    seed(folder, "odd_values.ini", odd.text());
}

// ---- glow blocks: the glow type (32 bits), then the block's words

void glowBlockSeeds() {
    const std::string folder = "effects/fuzz/corpus/dynamic_glow_fuzz";
    testkit::GlowBlock block;
    block.nearShift = 1;
    block.farShift = 2;
    // One block serves all ten types; the type alone decides which words are made from it. Each
    // pass has a fresh writer, so no seed carries bytes from the one before.
    for (int type = 0; type < 10; ++type) {
        platform::ByteWriter out;
        out.i32(type);
        for (uint32_t w : testkit::dynamicGlowWords(type, block)) out.u32(w);
        seed(folder, "type" + std::to_string(type), out.take());
    }
    // Changed only after the loop, so the ten seeds above keep the block's usual material name and
    // this one differs from type0 in the name alone.
    block.material = "toolong";
    platform::ByteWriter out;
    out.i32(0);
    for (uint32_t w : testkit::dynamicGlowWords(0, block)) out.u32(w);
    seed(folder, "long_name", out.take());
}

// ---- the effect event: the message number (32 bits), then the record

void effectEventSeeds() {
    const std::string folder = "effects/fuzz/corpus/effect_event_fuzz";
    auto message = [](const Bytes& record) {
        platform::ByteWriter out;
        // Each seed of this corpus goes through here with the same message number, so they differ
        // only in the record behind it.
        out.i32(957);
        out.bytes(record.data(), record.size());
        return out.take();
    };
    const qvVector p(1, 2, 3), d(0, 4, 1), v(0.5f, -1, 2);
    seed(folder, "sparks", message(testkit::sparksEvent(p, d)));
    seed(folder, "sparks2", message(testkit::sparks2Event(p, d)));
    seed(folder, "car_parts", message(testkit::carPartsEvent(p, d, v, 3, 10, 0.4f)));
    seed(folder, "burning", message(testkit::burningEvent(p, d, 0.8f)));
    seed(folder, "smoke_cloud", message(testkit::smokeCloudEvent(p, v, 7)));
    seed(folder, "steam", message(testkit::steamEvent(p, 1.5f)));
    seed(folder, "fire_burst", message(testkit::fireBurstEvent(p, v)));
    seed(folder, "explosion", message(testkit::explosionEvent(p)));
    seed(folder, "reserved", message(testkit::otherEvent(7, 0)));
    // The count is 2147483647 where the car_parts seed has 10, while the record doesn't grow with
    // it. Multiplying it by a size in 32 bits would overflow.
    Bytes cut = message(testkit::carPartsEvent(p, d, v, 3, 0x7FFFFFFF, 0.4f));
    seed(folder, "hostile_count", cut);
    // Taken from the message with the huge count, not from the ordinary one, so this seed is odd
    // in its count as well as its length.
    cut.resize(cut.size() - 6);
    seed(folder, "cut_car_parts", cut);
}

// ---- the simulation's data files

void dataFileSeeds() {
    const std::string modules = "ai/world/fuzz/corpus/module_description_fuzz";
    for (const testkit::SimWorldFile& f : testkit::simWorldFolderFiles()) {
        // rfind from position 0 can match only at the start, so this keeps names that begin with
        // mod_ and passes over the rest, such as game.cnf.
        if (f.name.rfind("mod_", 0) != 0) continue;
        seed(modules, f.name, f.text);
        // Half of the text ends in the middle of a list, leaving brackets open and possibly a
        // string too.
        seed(modules, "cut_" + f.name, f.text.substr(0, f.text.size() / 2));
    }
    // Sections short of elements, of the wrong types, with unknown names.
    seed(modules, "odd_sections.sch",
         "((town T \"t\" 1 \"-\" ((node \"\" unload) (node \"nowhere\")) x () (\"aa_entry\" () () ()))\n"
         " (parking P \"p\" 1 x ((s \"park_1\" 4 \"Yard\") (s \"park_9\")))\n"
         " (service S \"s\" 1 \"service_aa\" ((fuel 1) (FUEL 2) (oil 1)))\n"
         " (people \"SIM\" (DAYONLY \"crowd\" 0.5) atom)\n"
         " (ambush A POLICE 5 \"s\" aa_entry UP () (B))\n"
         " (nodeevent x E \"junction\" ALL \"t\") (obstacle O x \"SIM\" \"g\" \"obst_a\"))\n");

    // The data file reader: a byte naming the file, then its text.
    const std::string files = "ai/world/fuzz/corpus/data_file_fuzz";
    // The position in this list is the byte that picks the reader, so game.cnf is 0 and
    // etrashboxes.sch is 7. The order must match the fuzz target's; inserting a name in the middle
    // shifts the byte of those after it.
    const char* order[] = {"game.cnf", "merchandise.sch", "restable.sch",  "ms.sch",
                           "vd.sch",   "names.sch",       "evehicles.sch", "etrashboxes.sch"};
    // Files from both sources go into one list because the names above are spread over the two. A
    // name found in neither gives no seed and no error.
    std::vector<testkit::SimWorldFile> all = testkit::simWorldFolderFiles();
    for (const testkit::SimWorldFile& f : testkit::simProgramFiles()) all.push_back(f);
    for (uint8_t i = 0; i < sizeof order / sizeof order[0]; ++i)
        for (const testkit::SimWorldFile& f : all)
            if (f.name == order[i]) seed(files, f.name, std::string(1, static_cast<char>(i)) + f.text);
}

}  // namespace

// ---- scene files

// The drawing records: pools of every format with meshes of every mode,
// lamps, environments, lit rooms, sprite sets, sprites of levels of detail,
// point sets and sound emitters.
void sceneSeeds() {
    using namespace testkit;
    B3dWriter w;
    w.material("floor");
    w.material("glass");
    FaceSpec tri;
    tri.indices = {0, 1, 2};
    tri.format = 0x2 | (1 << 8);  // own coordinates, two sets
    // Twelve numbers: three corners, two sets, two coordinates each. The count must follow the
    // indices and the set count in the format, so a change to one needs a change to the others.
    tri.uvs = {0, 0, 1, 1, 1, 0, 2, 1, 1, 1, 2, 2};
    FaceSpec lit;
    // With the first triangle's corners 0, 1, 2 this completes the square given by corners below,
    // and it needs all four of them. It has one normal for each of its three corners.
    lit.indices = {0, 2, 3};
    lit.format = 0x30;  // normals stored with the face
    lit.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const std::vector<PoolVertex> corners = {{{0, 0, 0}, 0, 0, {0.5f, 0.5f}},
                                             {{1, 0, 0}, 1, 0, {1.5f, 0.5f}},
                                             {{1, 1, 0}, 1, 1},
                                             {{0, 1, 0}, 0, 1}};
    B3dNode room = b3d::litRoom("hall", {-5, 5, 5, -5}, {0, 1});
    B3dNode lamp = b3d::lamp("lamp", LampSpec{}, {{0, 0, 2}, 10});
    // Three pool formats with four mesh modes each give twelve meshes, from mesh10 to mesh33,
    // where the first digit is the format and the second the mode. The mode's lowest bit sets the
    // next argument, which therefore alternates 0, 1, 0, 1.
    for (int32_t format = 1; format <= 3; ++format) {
        B3dNode pool = b3d::vertexPoolWithFormat("pool" + std::to_string(format), format | (1 << 8), corners);
        for (int32_t mode = 0; mode <= 3; ++mode)
            pool.add(b3d::meshWithMode("mesh" + std::to_string(format) + std::to_string(mode), mode, mode & 1,
                                       {tri, lit}));
        lamp.add(std::move(pool));
    }
    B3dNode fog = b3d::env("fog", 0.3f, 10, 40, 5, {{0, 0, 0}, 20});
    // The first sprite has the 0x2 bit and eight texture numbers for its four corners; the second
    // lacks the bit, has three corners and leaves that list empty.
    fog.add(b3d::spriteSet("bushes", {1, 2, 0},
                           {{0x2, -1, 0, {-1, 0, 1, 0, 1, 2, -1, 2}, {0, 1, 1, 1, 1, 0, 0, 0}},
                            {0, 5, 1, {0, 0, 1, 0, 0, 1}, {}}}));
    fog.add(b3d::lodSprite("tree", {{0, 0, 1}, 2}, 1 << 1, {0, 4, 0}, {{0, 0}, {20, 1}}));
    fog.add(b3d::pointSet("stars", {{{0, 9, 5}, 0xFFFFFFFFu}, {{1, 9, 5}, 0xFF8080FFu}}));
    SoundSpec cone;
    cone.mode = 3;
    cone.source = "hum";
    cone.innerCone = 0.5f;
    cone.outerCone = 1;
    fog.add(b3d::sound("hum", cone));
    B3dNode yard = b3d::spaceVertexPoolWithFormat("yard", "place", 2, corners);
    // Only the triangle with its own texture coordinates is used here, not the one with stored
    // normals.
    yard.add(b3d::meshWithMode("ground", 2, 0, {tri}));
    fog.add(std::move(yard));
    // Nodes are moved into their parents, so each must be complete before this step: something
    // added to fog afterwards would not reach the scene. The finished chain is room, lamp, then
    // the pools and fog.
    lamp.add(std::move(fog));
    room.add(std::move(lamp));
    // The vertex pool named yard refers to this space by name, so the two spellings of "place"
    // have to agree.
    w.add(b3d::space("place"));
    w.add(std::move(room));
    seed("render/fuzz/corpus/b3d_fuzz", "drawing.b3d", w.bytes());
}

// ---- vehicles: the replicated record, the vehicle messages, the
// helicopter's data block, the placement record

void vehicleSeeds() {
    const std::string records = "vehicles/fuzz/corpus/net_veh_in_fuzz";
    seed(records, "four_wheels", testkit::vehicleRecord(4, false, 0x20, 0x11));
    seed(records, "four_wheels_vip", testkit::vehicleRecord(4, true, 0x380, 0x40));
    seed(records, "eight_wheels_vip", testkit::vehicleRecord(8, true, 0, 0xFF));
    seed(records, "six_wheels", testkit::vehicleRecord(6, false, 0x8000, 0x07));
    Bytes cut = testkit::vehicleRecord(4, true, 0, 1);
    // The cut is made on the longer kind of record, the one with the vip flag set.
    cut.resize(40);
    seed(records, "vip_cut", cut);

    const std::string messages = "vehicles/fuzz/corpus/vehicle_message_fuzz";
    seed(messages, "load",
         testkit::vehicleLoadMessage(70001, 12000, qvVector(40000, 9000, 42000),
                                     translationMatrix(0, 0.2f, -0.5f)));
    // Three slots with the middle one left at its defaults, so used and unused slots alternate.
    seed(messages, "event_slots",
         testkit::vehicleEventSlotsMessage(70001, {{1, qvVector(0, 2, 0), 0.5f}, {}, {2, qvVector(), -1}}));
    seed(messages, "object_number", testkit::vehicleMemberMessage(70001, 1, 17, true));
    seed(messages, "variant", testkit::vehicleMemberMessage(70001, 2, 3, true));
    seed(messages, "plain_kind", testkit::vehicleMemberMessage(70001, 3, 0, false));
    seed(messages, "raw_member", testkit::vehicleRawMemberMessage(70001, 64, Bytes(16, 0xAB)));
    seed(messages, "damage_states", testkit::vehicleDamageStatesMessage(70001, {0, 3, 1}, {0, 2}, 0.25f));

    const std::string copters = "vehicles/fuzz/corpus/copter_record_fuzz";
    testkit::CopterBytes c;
    c.techIndex = 1;
    c.room = "room0001";
    c.V = qvVector(0, 20, 0);
    c.M = translationMatrix(0, 0, 80);
    seed(copters, "own", testkit::copterRecord(c));
    // The same structure is changed from seed to seed, so changes add up: long_room is the replica
    // record with only its room name replaced.
    c.replica = 1;
    c.state = 0;
    c.target = 12;
    seed(copters, "replica", testkit::copterRecord(c));
    c.room = std::string(40, 'r');
    seed(copters, "long_room", testkit::copterRecord(c));

    const std::string placements = "vehicles/fuzz/corpus/anm_obj_record_fuzz";
    testkit::AnmObjRecordBytes p;
    p.model = 2003;
    p.number = 17;
    p.room = "room_tb_000";
    p.damage = 0.25f;
    p.matrix = translationMatrix(120, -40, 3);
    seed(placements, "parked", testkit::anmObjRecord(p));
    p.netId = 70001;
    p.role = 2;
    p.playerWord = 0x00030002;
    seed(placements, "replicated_with_player", testkit::anmObjRecord(p));
    // Exactly 32 letters, which leaves no place for a terminator, as the seed's name says. The net
    // number, role and player word set above are still in it.
    p.room = std::string(32, 'r');
    seed(placements, "unterminated_room", testkit::anmObjRecord(p));
    // The room is put back first, so that bad_variant differs from replicated_with_player in its
    // model alone.
    p.room = "room_tb_000";
    p.model = 6001;
    seed(placements, "bad_variant", testkit::anmObjRecord(p));

    const std::string created = "vehicles/fuzz/corpus/world_object_factory_fuzz";
    const qvMatrix at = translationMatrix(40, -12, 1);
    seed(created, "start_light", testkit::startLightMessage(7011));
    seed(created, "truck", testkit::truckMessage("aa", "room_aa_001", "lorry", 3, at, 7001));
    seed(created, "semitrailer", testkit::semitrailerMessage("aa", "room_aa_001", "trailer", 2, at, 7003));
    seed(created, "simulation_vehicle",
         testkit::simulationVehicleMessage("aa", "room_aa_001", "anmobj0203007", 3, 7, at, 7005));
    seed(created, "helicopter", testkit::helicopterMessage("aa", "room_aa_001", 4, at, 7009));
    // The same kind of message as the truck seed, with 600 in place of the object number 3.
    seed(created, "number_beyond_the_block", testkit::truckMessage("aa", "room", "lorry", 600, at, 1));
    Bytes shortRecord = testkit::truckMessage("aa", "room", "lorry", 3, at, 1);
    shortRecord.resize(163);
    seed(created, "too_short", shortRecord);
}

// ---- the session setup a host sends its guests (200 bytes: world kind,
// traffic, weather, time of day, stations, name count, 4 unused, then the
// names in fields of 20 bytes)

Bytes sessionSetup(int stations, const std::vector<std::string>& names) {
    // The names start at byte 10 and nine fields of 20 end at byte 189, so the last ten bytes stay
    // zero. The second field starts at 30, which puts "Guest" in bytes 30 to 34.
    Bytes b(200, 0);
    b[0] = 1;
    b[1] = 40;
    b[2] = 60;
    b[3] = 80;
    b[4] = static_cast<uint8_t>(stations);
    // The full count is written even when the loop below stops at nine names, so a longer list
    // would announce names the record doesn't hold.
    b[5] = static_cast<uint8_t>(names.size());
    for (size_t i = 0; i < names.size() && i < 9; ++i)
        for (size_t c = 0; c < names[i].size() && c < 20; ++c)
            b[10 + 20 * i + c] = static_cast<uint8_t>(names[i][c]);
    return b;
}

void sessionSetupSeeds() {
    const std::string folder = "game/fuzz/corpus/session_setup_fuzz";
    seed(folder, "two_players", sessionSetup(2, {"Host", "Guest"}));
    seed(folder, "eight_players", sessionSetup(8, {"a", "b", "c", "d", "e", "f", "g", "h"}));
    seed(folder, "name_without_end", sessionSetup(1, {std::string(20, 'x')}));
    // Just the ten bytes before the name fields, with a name count of 0.
    seed(folder, "head_only", Bytes{1, 2, 3, 4, 1, 0, 0, 0, 0, 0});
}

// The placement records of the session's props: 76 bytes (id, state, live
// flag, module and node names of 32 bytes) and the radars' 72 (no state).
Bytes propRecord(int32_t id, int32_t state, const std::string& module, const std::string& node, bool radar) {
    platform::ByteWriter w;
    w.i32(id);
    // The state argument is ignored for a radar, which makes its record four bytes shorter and
    // moves the live flag from byte 8 to byte 4.
    if (!radar) w.i32(state);
    w.i32(1);
    w.fixedString(module, 32);
    w.fixedString(node, 32);
    return w.take();
}

void propRecordSeeds() {
    const std::string folder = "game/fuzz/corpus/prop_record_fuzz";
    seed(folder, "mine", propRecord(1005, 3, "room_aa_000", "anmobj0001005", false));
    seed(folder, "petrol_pumps", propRecord(4001, 0x24, "room_ab_002", "anmobj0004001", false));
    seed(folder, "radar", propRecord(3002, 0, "room_aa_000", "anmobj0003002", true));
    // 32 letters fill the module field completely, so a reader that looks for a terminator runs on
    // into the node name.
    seed(folder, "name_without_end", propRecord(2001, 1, std::string(32, 'x'), "anmobj0002001", false));
}

// ---- compound files

void storageSeeds() {
    const std::string folder = "platform/fuzz/corpus/storage_fuzz";
    auto profile = platform::CompoundFile::create("");
    platform::Storage& tree = profile->root();
    // The sizes lie on both sides of 4096, the size at which the compound file format moves a
    // stream from the small-block store to full sectors: 40 is below, 4096 is exactly at it, 5000
    // above, and one stream is empty.
    tree.writeStream("settings", Bytes(40, 7));
    tree.writeStream("$dev_000", Bytes(4096, 1));
    // The plain pointers and the tree reference point into what profile owns, so profile has to
    // stay alive until toBytes has run.
    platform::Storage* games = tree.createStorage("listofgames", false);
    platform::Storage* game = games->createStorage(platform::cp1251("Рейс 1"), false);
    game->writeStream("XAI", Bytes(5000, 0x5A));
    game->writeStream("env", Bytes{});
    seed(folder, "profile", profile->toBytes());
    seed(folder, "empty", platform::CompoundFile::create("")->toBytes());
}

// ---- saved games and player records of the sample world

void savedStateSeeds() {
    const std::string folder = (fs::absolute(root) / "ai/world/fuzz/corpus/saved_state_fuzz").string();
    // The run enters a folder of its own: seeds go to absolute paths.
    testkit::SimRun run;
    if (!run.started()) {
        std::fprintf(stderr, "the sample world did not start\n");
        failed = true;
        return;
    }
    // Lets the world run on from its start, so that the saved state holds a game under way.
    run.runFor(30.0);
    seed(folder, "running_game", writeSavedState());
    // The saved-game player starts from the running game and from its
    // damaged copies, which the check refuses.
    const std::string play = (fs::absolute(root) / "ai/world/fuzz/corpus/saved_game_play_fuzz").string();
    seed(play, "running_game", writeSavedState());
    // Nothing runs between these calls to writeSavedState, so the damaged copies are made from the
    // same moment of the game as the whole one.
    for (const testkit::DamagedSavedState& damaged : testkit::damagedSavedStates(writeSavedState()))
        seed(play, damaged.name, damaged.bytes);
    // With an armed ambush holding a car and road works that block a road.
    auto post = std::make_unique<AI_Ambush>();
    post->name = "post";
    post->marked = 1;
    post->moduleSwitch.on = 1;
    post->attachedPlayer = firstPlayer();
    // The move leaves post empty, so its fields are all set before this line; works is treated the
    // same way below.
    worldTables().ambushes.push_back(std::move(post));
    auto works = std::make_unique<ObstacleRecord>();
    works->name = "works";
    works->road = RoadId(0);
    works->moduleSwitch.on = 1;
    worldTables().obstacles.push_back(std::move(works));
    seed(folder, "ambush_and_road_works", writeSavedState());
    // Empties both tables entirely, not just of the two records added here, so the later seeds are
    // made with no ambush and no road works in the world.
    worldTables().ambushes.clear();
    worldTables().obstacles.clear();
    AI_Player& first = playerRecord(firstPlayer());
    Bytes body;
    writePlayerChunks(first, body);
    seed(folder, "player_whole", body);
    // The player writers add to the end of what they are given, so the buffer is emptied between
    // seeds. The messages below use the same habit to write a body behind their head bytes.
    body.clear();
    writePlayerSyncFull(first, body);
    seed(folder, "player_full", body);
    body.clear();
    writePlayerSyncShort(first, body);
    seed(folder, "player_short", body);

    // The same player as another station's: station 7 made it, then sends
    // its updates.
    const std::string messages = (fs::absolute(root) / "ai/rules/fuzz/corpus/player_message_fuzz").string();
    // Changed only now, after the three player bodies above were written under the player's own
    // name and station.
    first.setName("visitor7");
    first.stationId = 7;
    first.syncPending = 1;
    // A message starts with the sending station and its kind: 0 brings a new player, 1 an update,
    // 2 the server seed. Only the new player's has the format word between this head and the body.
    Bytes created = {7, 0};
    appendWord(created, kNetworkFormat);
    writePlayerChunks(first, created);
    seed(messages, "new_player", created);
    // The same call writes both updates. The first after syncPending is set becomes update_full
    // and the second update_short, so keep them in this order behind the assignment.
    Bytes full = {7, 1};
    writePlayerSyncShort(first, full);
    seed(messages, "update_full", full);
    Bytes brief = {7, 1};
    writePlayerSyncShort(first, brief);
    seed(messages, "update_short", brief);
    // The body after the two head bytes is the number 7 in four bytes, low byte first.
    seed(messages, "server", Bytes{7, 2, 7, 0, 0, 0});
    // Players the cycle's checks would end the game for: one whose vehicles
    // hold no model, one whose load is beyond any vehicle's, one whose
    // route misses its way point.
    const auto newPlayer = [&](const char* name, const std::function<void(AI_Player&)>& change) {
        AI_Player& p = addPlayer(name);
        p.kind = kKindAI;
        p.stationId = 7;
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = first.truck ? first.truck->model : VehicleId(0);
        // Runs after the ordinary values are set, so a caller can override the station or the
        // model; the position is set afterwards and can't be changed this way.
        change(p);
        p.setPosition(first.position);
        Bytes message = {7, 0};
        appendWord(message, kNetworkFormat);
        writePlayerChunks(p, message);
        erasePlayer(p.selfId);
        seed(messages, std::string("new_") + name, message);
    };
    // A default VehicleId in place of the model copied above.
    newPlayer("player_without_model", [](AI_Player& p) { p.truck->model = VehicleId(); });
    newPlayer("player_overloaded", [](AI_Player& p) {
        p.truck->cargo.emplace_back();
        // Twice the largest quantity, so the load stays beyond the limit if the constant is
        // changed.
        p.truck->cargo.back().quantity = 2.0 * kMostCargoQuantity;
    });
    // Given to station 1, the fuzz target's own, with a route that stops
    // short of its way point.
    newPlayer("player_route_short_of_its_way_point", [](AI_Player& p) {
        p.stationId = 1;
        // The route's one hop is at node 0 while the way point lies at node 1, so the route never
        // gets there.
        p.route = {Hop(NodeId(0), RoadId())};
        p.trajectory.push_back({PositionId(NodeId(1)), 1});
    });

    // The same messages held before the start: each framed with its
    // sender, kind and body's length.
    const std::string held = (fs::absolute(root) / "ai/rules/fuzz/corpus/held_message_fuzz").string();
    // Reads a message seed back from its folder, so it can be used only after that seed has been
    // written. It puts a 16-bit length, low byte first, between head and body: the server seed 7,
    // 2, 7, 0, 0, 0 becomes 7, 2, 4, 0, 7, 0, 0, 0.
    const auto framed = [&](const char* name) {
        std::ifstream in(fs::path(messages) / name, std::ios::binary);
        // The inner brackets keep this from being read as the declaration of a function.
        const Bytes message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that is missing or has no complete head yields nothing, and the joined seed is
        // then written without that message.
        if (message.size() < 2) return Bytes{};
        const size_t body = message.size() - 2;
        // Built a byte at a time: GCC 12's release build warns falsely of
        // an insert into a vector of four bytes.
        Bytes out;
        out.reserve(message.size() + 2);
        out.push_back(message[0]);
        out.push_back(message[1]);
        // Two bytes hold body lengths up to 65535; the bits above that are dropped.
        out.push_back(static_cast<uint8_t>(body));
        out.push_back(static_cast<uint8_t>(body >> 8));
        for (size_t i = 2; i < message.size(); ++i) out.push_back(message[i]);
        return out;
    };
    seed(held, "new_player_then_its_updates",
         concat(concat(framed("new_player"), framed("update_full")), framed("update_short")));
    seed(held, "server_then_new_player", concat(framed("server"), framed("new_player")));
    seed(held, "refused_players",
         concat(concat(framed("new_player_overloaded"), framed("new_player_without_model")),
                framed("new_player_route_short_of_its_way_point")));
    Bytes empty;
    // Each frame is station 7, kind 1 and a length of 0, so the 200 frames make 800 bytes of
    // updates with no body.
    for (int n = 0; n < 200; ++n) empty = concat(empty, Bytes{7, 1, 0, 0});
    seed(held, "empty_updates", empty);
}

// ---- driver profiles

void profileSeeds() {
    namespace tp = testkit::profile;
    const std::string folder = "game/fuzz/corpus/driver_profile_fuzz";
    tp::Profile sound;
    sound.settings = tp::settingsStream(3, 12);
    sound.devices = {{"", tp::deviceStream("KEYBOARD only", tp::bindingsRecord({75, 76}, {300}))}};
    sound.games = {tp::soundGame("evening", 21.5, 0.7)};
    seed(folder, "sound", tp::profileBytes(sound));
    tp::Profile damaged;
    damaged.settings = Bytes{9, 0, 0, 0, 200, 0, 0, 0};
    tp::SavedGame g = tp::soundGame("cut", 8, 0.1);
    // The streams are reached by position, so this relies on soundGame giving at least five in a
    // fixed order. The stat stream announces 1000 and holds two values, where the stat_stream seed
    // below announces 3 and holds three.
    g.streams[2].bytes = tp::statStream(1000, {1, 2});
    g.streams[3].bytes.resize(g.streams[3].bytes.size() / 2);
    // The record gives 72 x 54, which is 3888 pixels, but only 10 x 10 = 100 follow. The
    // preview_record seed has the same size with all its pixels.
    g.streams[4].bytes = tp::previewRecord(72, 54, 1, 1, 1, 1, 1, tp::countingPixels(10, 10));
    damaged.games = {g};
    seed(folder, "damaged", tp::profileBytes(damaged));
    tp::Profile old;
    // Both are set: the older version number and the absence of the games part go together in this
    // seed.
    old.version = 3;
    old.hasGames = false;
    seed(folder, "old_format", tp::profileBytes(old));
    seed(folder, "preview_record", tp::previewRecord(72, 54, 24, 12, 26, 18, 5, tp::countingPixels(72, 54)));
    seed(folder, "stat_stream", tp::statStream(3, {1, 1, 1}));
}

// Exits with 2 when the argument count is wrong, 1 when a seeder set failed and 0 otherwise. A
// failure doesn't stop the seeders after it, so one run reports every file that seed() couldn't
// write.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <repository root>\n", argv[0]);
        return 2;
    }
    root = argv[1];
    sessionSeeds();
    techSeeds();
    worldSeeds();
    pictureSeeds();
    soundSeeds();
    recordSeeds();
    iniSeeds();
    displaySettingsSeeds();
    musicSeeds();
    replicaTableSeeds();
    anmStateSeeds();
    itemMessageSeeds();
    roadsideSeeds();
    replicatedStateSeeds();
    weatherSeeds();
    effectEventSeeds();
    glowBlockSeeds();
    dataFileSeeds();
    sceneSeeds();
    vehicleSeeds();
    sessionSetupSeeds();
    propRecordSeeds();
    storageSeeds();
    savedStateSeeds();
    profileSeeds();
    return failed ? 1 : 0;
}
