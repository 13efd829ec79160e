// Resource maps: the three forms read into equal tables, the sections and
// their options, the material pass, and every damaged map reported by the
// entry it stopped at.
#include "render/resource_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "platform/audio.h"
#include "render/load_fatal.h"
#include "render/mask.h"
#include "render/palette.h"
#include "render/picture_file.h"
#include "render/tests/format_guard.h"
#include "render/tests/module_files.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"
#include "testkit/wave_writer.h"

namespace {

// The text form comes first because the comparisons below take modules[0] as the reference; the
// mapped form has to stay last, where modules[2] is expected to report a mapping.
constexpr int kForms[] = {kResourceMapText, kResourceMapBinary, kResourceMapMapped};

class ResourceMap : public ::testing::Test {
protected:
    ResourceMap() : format(2) {}
    // The names are set before a map is read because the map's material lines are matched against
    // names the module already has. A test without materials passes an empty list.
    std::unique_ptr<qvModule> module(const std::vector<std::string>& materials = sampleMaterialNames()) {
        auto m = std::make_unique<qvModule>("world");
        m->setMaterialNames(materials);
        return m;
    }
    RecordedFatals fatals;
    FormatGuard format;
    testkit::TempDir dir;
};

// Gives an empty vector for a null texture and for one whose pixels are not loaded. Two unloaded
// textures therefore compare equal, which is why the test below also checks the loaded state.
std::vector<uint8_t> pixelsOf(const Texture* t) {
    if (!t || !t->pixels()) return {};
    return std::vector<uint8_t>(t->pixels(), t->pixels() + t->dataSize());
}

TEST_F(ResourceMap, TheThreeFormsReadIntoEqualTables) {
    std::unique_ptr<qvModule> modules[3];
    for (int i = 0; i < 3; ++i) {
        // The folder lasts for one pass of the loop, while the modules are compared after it.
        // Whatever is read on demand has to be used inside the loop, while its file still exists.
        testkit::TempDir formDir;
        modules[i] = module();
        ASSERT_EQ(readMapInForm(*modules[i], sampleMap(), kForms[i], formDir), nullptr) << kForms[i];
        // On-demand pictures are read on their first use.
        modules[i]->textures()[1]->use();
    }
    EXPECT_TRUE(modules[2]->mapped());
    EXPECT_FALSE(modules[1]->mapped());
    for (int i = 1; i < 3; ++i) {
        const qvModule& a = *modules[0];
        const qvModule& b = *modules[i];
        SCOPED_TRACE(kForms[i]);
        ASSERT_EQ(b.textures().size(), 4);
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(a.textures()[t]->name(), b.textures()[t]->name());
            EXPECT_EQ(a.textures()[t]->width(), b.textures()[t]->width());
            EXPECT_EQ(a.textures()[t]->kind(), b.textures()[t]->kind());
            EXPECT_TRUE(b.textures()[t]->loaded() || t == 3);
            EXPECT_EQ(pixelsOf(a.textures()[t]), pixelsOf(b.textures()[t])) << t;
        }
        EXPECT_EQ(b.textures()[3]->kind(), kTextureKindBump);
        // The flag tells how the texture is loaded and not whether it is: texture 1 has been used
        // and loaded by now and still carries it.
        EXPECT_NE(b.textures()[1]->flags() & kTextureOnDemand, 0u);
        ASSERT_EQ(b.masks().size(), 1);
        EXPECT_EQ(b.masks()[0]->width(), 3);
        EXPECT_EQ(b.masks()[0]->storedLength(), a.masks()[0]->storedLength());
        ASSERT_EQ(b.paletteCount(), 2);
        // 256 entries of three bytes.
        EXPECT_EQ(0, std::memcmp(a.palette(1)->rgb(), b.palette(1)->rgb(), 768));
        EXPECT_EQ(b.palette(1)->rgb()[0], 20);
        ASSERT_EQ(b.backdrops().size(), 1);
        EXPECT_EQ(pixelsOf(a.backdrops()[0]), pixelsOf(b.backdrops()[0]));
        ASSERT_EQ(b.effectCount(), 2);
        EXPECT_STREQ(b.effectName(1), "quiet");
        // An effect given by its name alone has a null value, not an empty string, so code that
        // reads values must check the pointer first.
        EXPECT_EQ(b.effectValue(1), nullptr);
        ASSERT_EQ(b.materialCount(), 6);
        for (int k = 0; k < 6; ++k) {
            const MaterialRecord& x = a.materials()[k];
            const MaterialRecord& y = b.materials()[k];
            EXPECT_EQ(x.flags, y.flags) << k;
            EXPECT_EQ(x.textureIndex, y.textureIndex) << k;
            EXPECT_EQ(x.colour, y.colour) << k;
            // The modules own different texture objects, so the pointers cannot be compared and
            // the names stand in for them. The sample gives each of the six materials a texture;
            // one without would be dereferenced as null here.
            EXPECT_EQ(x.texture->name(), y.texture->name()) << k;
        }
        for (int s = 0; s < qvModule::kRoadMaterialSlots; ++s)
            EXPECT_EQ(a.roadMaterial(s), b.roadMaterial(s));
    }
    // The text form keeps the blanks after a name and the line's end.
    EXPECT_STREQ(modules[0]->effectValue(0), "thick grey\n");
    EXPECT_STREQ(modules[1]->effectValue(0), "thick grey");
}

// Numbers in a material's line count from 1, while the tables count from 0: \"tex 1\" in a map
// picks textures()[0]. Road slots are filled from the name itself, the digit plus one, with the
// plain name in slot 0.
TEST_F(ResourceMap, MaterialsGetTheirTexturesMasksColoursAndRoadSlots) {
    auto m = module();
    ASSERT_EQ(readMapInForm(*m, sampleMap(), kResourceMapBinary, dir), nullptr);
    const MaterialRecord* mats = m->materials();
    EXPECT_EQ(mats[0].flags, kMaterialTextured);
    EXPECT_EQ(mats[0].texture, m->textures()[0]);
    // The colour word is the first palette's red at the colour index, in
    // three bytes: index 2 of a table whose reds start at 10.
    EXPECT_EQ(mats[0].colour, 12u * 0x010101u);
    EXPECT_EQ(mats[1].flags, kMaterialTextured | kMaterialTextureAlpha | kMaterialMasked | kMaterialMove);
    EXPECT_EQ(mats[1].mask, m->masks()[0]);
    EXPECT_FLOAT_EQ(mats[1].moveV, 0.25f);
    // Rotations are kept in radians; this is a quarter turn.
    EXPECT_FLOAT_EQ(mats[3].rotation, 1.5707963f);
    EXPECT_EQ(mats[4].envMode, 2);
    EXPECT_EQ(mats[4].nextLayer, 0);
    // A colour index outside the palette reads entry 0.
    EXPECT_EQ(mats[5].colour, 10u * 0x010101u);
    // "mat_road" fills slot 0, "mat_road3" slot 4, "mat_road9" none.
    EXPECT_EQ(m->roadMaterial(0), 2);
    EXPECT_EQ(m->roadMaterial(4), 3);
    // Unfilled slots read 0, which is also the index of the first material, so a slot that was not
    // set cannot be told from one that names material 0.
    for (int s : {1, 2, 3, 5}) EXPECT_EQ(m->roadMaterial(s), 0);
    int index = -1;
    // The search returns the record and writes its index through the last argument. The index
    // starts at −1 so that the check cannot pass on a value left in place.
    EXPECT_EQ(findMaterial("mat_road3", m.get(), index), &m->materials()[3]);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(NameTable::find("mat_road3"), &m->materials()[3]);
}

TEST_F(ResourceMap, TwoMaterialsOfOneNameBothTakeTheLine) {
    auto m = module({"twin", "other", "twin"});
    testkit::ResourceMapWriter w;
    w.section("TEXTUREFILES", {testkit::fileEntry("t.txr", textureFile(2, 2, 1))});
    // The section has three lines for the module's three materials, but they do not pair up: the
    // first serves both twins, and the line for a name the module lacks is passed over without an
    // error.
    w.materials({{"twin", "tex 1 notile"}, {"other", "nof"}, {"nobody", "noz"}});
    ASSERT_EQ(readMapInForm(*m, w, kResourceMapBinary, dir), nullptr);
    EXPECT_EQ(m->materials()[0].flags, kMaterialTextured | kMaterialNoTile);
    EXPECT_EQ(m->materials()[2].flags, kMaterialTextured | kMaterialNoTile);
    EXPECT_EQ(m->materials()[1].flags, kMaterialNoFog);
}

TEST_F(ResourceMap, EmbeddedFilesAreSkippedByTheirLengthWhateverTheirReaderTook) {
    for (int form : {kResourceMapBinary, kResourceMapMapped}) {
        // The name table is shared by the whole process, so it is emptied before each form; a name
        // kept from the pass before could otherwise answer for this one.
        NameTable::clear();
        auto m = module({});
        testkit::ResourceMapWriter w;
        std::vector<uint8_t> padded = textureFile(2, 2, 7);
        // The entry's length covers these 37 bytes. A reader that went on from where the picture
        // ended would take 0xEE bytes for the next entry's line; the position has to be worked out
        // from the entry's start plus its length.
        padded.insert(padded.end(), 37, 0xEE);  // bytes the picture reader never reads
        w.section("TEXTUREFILES",
                  {testkit::fileEntry("a.txr", padded), testkit::fileEntry("b.txr", textureFile(2, 2, 9))});
        // A section of no entries: the next line is a keyword again.
        w.lines("COLORS", {});
        w.section("BACKFILES", {testkit::fileEntry("sky.txr", textureFile(4, 2, 11))});
        testkit::TempDir formDir;
        ASSERT_EQ(readMapInForm(*m, w, form, formDir), nullptr) << form;
        // The second texture is read on demand, so its place in the map has to have been noted
        // correctly too. The 9 below is its own fill byte and cannot come from the padded picture
        // before it.
        m->textures()[1]->use();
        EXPECT_EQ(pixelsOf(m->textures()[1])[0], 9) << form;
        EXPECT_EQ(m->backdrops()[0]->width(), 4) << form;
    }
}

TEST_F(ResourceMap, TextureOptionsOfTheBinaryForms) {
    auto m = module({});
    testkit::ResourceMapWriter w;
    w.blankLines = true;
    w.section("TEXTUREFILES", {testkit::fileEntry("video.txr 5", textureFile(2, 2, 1)),
                               testkit::fileEntry("fixed.txr memfix", textureFile(2, 2, 1)),
                               testkit::fileEntry("later.txr noload", textureFile(2, 2, 1))});
    ASSERT_EQ(readMapInForm(*m, w, kResourceMapBinary, dir), nullptr);
    // A number after the name is kept as the texture's user value and leaves the loading as it is
    // by default, both on demand and deferred.
    EXPECT_EQ(m->textures()[0]->userValue(), 5);
    EXPECT_EQ(m->textures()[0]->flags() & (kTextureOnDemand | kTextureDeferred),
              kTextureOnDemand | kTextureDeferred);
    // memfix clears both flags and the picture is read together with the map. noload, checked
    // below, keeps the deferred flag but drops the on-demand one.
    EXPECT_EQ(m->textures()[1]->flags() & (kTextureOnDemand | kTextureDeferred), 0u);
    EXPECT_TRUE(m->textures()[1]->loaded());
    EXPECT_EQ(m->textures()[2]->flags() & (kTextureOnDemand | kTextureDeferred), kTextureDeferred);
    EXPECT_FALSE(m->textures()[2]->loaded());
    // A texture left for later keeps hold of the whole map file, not of a copy of its own bytes,
    // so its resource file is as long as the complete map.
    EXPECT_EQ(m->textures()[2]->resourceFile()->size(), w.binary().size());
}

TEST_F(ResourceMap, ATextMapInTheWorkingFolderUsesItsNamesAsTheyStand) {
    // Makes the new folder the working one, so the bare file names below resolve inside it.
    testkit::TempDir here(testkit::TempDir::Enter::Yes);
    auto m = module({});
    testkit::ResourceMapWriter w;
    w.section("TEXTUREFILES", {testkit::fileEntry("TEX\\grass.txr", textureFile(2, 2, 5)),
                               testkit::fileEntry("TEX\\far.txr noload", textureFile(2, 2, 6))});
    w.section("MASKFILES", {testkit::fileEntry("fence.msk noload", maskBytes(2, 2, 1))});
    ASSERT_TRUE(w.writeText(here.path(), "world.pro"));
    std::FILE* f = std::fopen("world.pro", "rb");
    ASSERT_EQ(m->readResourceMap(".\\", f, kResourceMapText, "world.pro"), nullptr);
    // The map is closed before the second texture is used. Its on-demand read therefore cannot
    // lean on this handle and has to open the picture's own file.
    std::fclose(f);
    EXPECT_EQ(pixelsOf(m->textures()[0])[0], 5);
    // Loaded on demand from the folder the map was read in, even when the
    // working folder has changed since.
    Texture* far = m->textures()[1];
    EXPECT_FALSE(far->loaded());
    EXPECT_EQ(far->sourceFolder(), "");
    far->use();
    EXPECT_EQ(pixelsOf(far)[0], 6);
    Mask* fence = m->masks()[0];
    EXPECT_FALSE(fence->loaded());
    // A mask marked noload also waits, and loads when asked, from its own file next to the map.
    EXPECT_TRUE(fence->ensureLoaded());
}

TEST_F(ResourceMap, ProgressRunsPerSectionAndEveryTenthTexture) {
    // Static so that the lambda can reach it without a capture. A static outlives one run of the
    // test, hence the reset on the next line.
    static int calls;
    calls = 0;
    auto m = module({});
    m->setProgress([] { ++calls; });
    testkit::ResourceMapWriter w;
    w.lines("COLORS", {"x"});
    std::vector<testkit::MapEntry> textures;
    for (int i = 0; i < 11; ++i)
        textures.push_back(testkit::fileEntry("t" + std::to_string(i) + ".txr", textureFile(1, 1, 0)));
    w.section("TEXTUREFILES", textures);
    ASSERT_EQ(readMapInForm(*m, w, kResourceMapBinary, dir), nullptr);
    EXPECT_EQ(calls, 2 + 2);  // two keywords; before the 1st and the 11th texture
}

// The module's end has to take its names out of the shared table. Otherwise a later search would
// hand out pointers to textures, masks, palettes and materials that are already destroyed.
TEST_F(ResourceMap, NamesBelongToTheModule) {
    {
        auto m = module();
        ASSERT_EQ(readMapInForm(*m, sampleMap(), kResourceMapBinary, dir), nullptr);
        EXPECT_EQ(NameTable::find("grass.txr"), m->textures()[0]);
        EXPECT_EQ(NameTable::find("day.plm"), m->palette(0));
        EXPECT_EQ(NameTable::find("sky.txr"), m->backdrops()[0]);
        EXPECT_EQ(NameTable::find("fence.msk"), m->masks()[0]);
    }
    EXPECT_EQ(NameTable::find("grass.txr"), nullptr);
    EXPECT_EQ(NameTable::find("mat_road"), nullptr);
}

TEST_F(ResourceMap, SoundsLoadIntoTheSoundTableAndNameTheirSources) {
    // Chosen before the sound layer is probed and started, so that the test needs no sound
    // hardware, and switched back after the layer has been shut down.
    platform::audioUseOfflineOutput(true);
    ASSERT_EQ(soundProbe(), nullptr);
    ASSERT_EQ(soundInit(), nullptr);
    const testkit::WaveSpec spec{22050, 16, 1, 1};
    const auto wave = testkit::waveFile(spec, testkit::sinePcm(spec, 441, 0.5, 2205));
    {
        auto m = module({});
        testkit::ResourceMapWriter w;
        // The source is added before the SOUNDFILES section it refers to, so its number cannot be
        // judged on the spot; it has to be held against the number of sound files once those are
        // known.
        w.section("SOUNDS", {testkit::lineEntry("engine 2")});
        w.section("SOUNDFILES",
                  {testkit::fileEntry("idle.wav", wave), testkit::fileEntry("rev.wav noload", wave)});
        ASSERT_EQ(readMapInForm(*m, w, kResourceMapBinary, dir), nullptr);
        SoundFile* idle = soundTableEntry(0);
        SoundFile* rev = soundTableEntry(1);
        ASSERT_NE(idle, nullptr);
        ASSERT_NE(rev, nullptr);
        EXPECT_TRUE(idle->loaded());
        EXPECT_FALSE(rev->loaded());
        // The deferred sound loads on request and answers 1. It already had its table entry and
        // its name before that, so sources can refer to it unloaded.
        EXPECT_EQ(rev->ensureLoaded(), 1);
        EXPECT_EQ(NameTable::find("rev.wav"), rev);
        ASSERT_EQ(m->soundSources().size(), 1);
        // The map's number 2 becomes index 1, the second sound file. The line says nothing about
        // looping, so a source loops by default.
        EXPECT_EQ(m->soundSources()[0]->sound, 1);
        EXPECT_TRUE(m->soundSources()[0]->loop);
        EXPECT_EQ(NameTable::find("engine"), m->soundSources()[0]);
    }
    soundShutdown();
    soundRelease();
    platform::audioUseOfflineOutput(false);
}

TEST_F(ResourceMap, WithSoundOffSoundFilesDefineNothingButTheirNames) {
    auto m = module({});
    testkit::ResourceMapWriter w;
    // Three bytes that are no wave file. Reading still succeeds, because without the sound layer
    // the contents are skipped rather than parsed.
    w.section("SOUNDFILES", {testkit::fileEntry("idle.wav", {1, 2, 3})});
    w.section("SOUNDS", {testkit::lineEntry("engine 1")});
    ASSERT_EQ(readMapInForm(*m, w, kResourceMapBinary, dir), nullptr);
    // A non-null start value, so that a null written by the lookup can be seen. The lookup's own
    // result says that the name exists; NameTable::find gives null for an unknown name as well and
    // could not show the difference.
    void* value = reinterpret_cast<void*>(1);
    EXPECT_EQ(NameTable::lookup("idle.wav", &value), 1);
    EXPECT_EQ(value, nullptr);
}

struct Damage {
    const char* what;
    testkit::ResourceMapWriter map;
    std::string error;
};

// Each case pairs a map with one fault and the text expected back: the name of the entry where
// there is one, the section's keyword where no entry's name could be read.
std::vector<Damage> damagedMaps() {
    std::vector<Damage> cases;
    // The returned reference points into the vector and holds only until the next add, since
    // push_back may move the elements. Finish one case before adding another.
    auto add = [&](const char* what, const std::string& error) -> testkit::ResourceMapWriter& {
        cases.push_back({what, {}, error});
        return cases.back().map;
    };
    add("unknown keyword", "illegal keyword SHADERS").lines("SHADERS", {"x"});
    add("material count", "num materials").materials({{"a", "tex 1"}});
    {
        auto& w = add("negative length", "bad.txr");
        w.section("TEXTUREFILES", {testkit::fileEntry("bad.txr", textureFile(2, 2, 0))})
            .entries[0]
            .lengthOverride = -5;
    }
    {
        auto& w = add("length past the end", "long.msk");
        auto& e = w.section("MASKFILES", {testkit::fileEntry("long.msk", maskBytes(2, 2, 0))}).entries[0];
        // One byte more than the file has, and the entry is the last in the map, so the length
        // runs just past the end. This is the smallest overrun a bounds check can get wrong.
        e.lengthOverride = static_cast<int32_t>(e.file.size() + 1);
    }
    {
        auto& w = add("section cut by the end", "TEXTUREFILES");
        // The section promises two entries and holds one. The second has no name to report, so the
        // keyword is given.
        w.section("TEXTUREFILES", {testkit::fileEntry("a.txr", textureFile(1, 1, 0))}).countOverride = 2;
    }
    // Such a count has to be refused before a table is sized from it, or the read would ask for
    // the memory first and fail there.
    add("a count no file could hold", "PALETTEFILES").section("PALETTEFILES").countOverride = 2000000000;
    // The line is 300 long, and the error holds just the part that fitted into the line buffer.
    add("line over 255 bytes", std::string(kMapLineLimit, 'x')).lines("COLORS", {std::string(300, 'x')});
    add("damaged picture", "junk.txr")
        .section("TEXTUREFILES", {testkit::fileEntry("junk.txr", {1, 2, 3, 4})});
    {
        // Its pixels would run into the next entry's bytes.
        std::vector<uint8_t> cut = textureFile(4, 4, 3);
        cut.resize(cut.size() - 8);
        // Eight bytes are cut off, yet the map goes on with another picture, so a reader bounded
        // by the map's end would find enough bytes and fill the gap with them. Only the entry's
        // own length shows the damage.
        add("picture shorter than its header", "cut.txr")
            .section("TEXTUREFILES", {testkit::fileEntry("cut.txr", cut),
                                      testkit::fileEntry("next.txr", textureFile(4, 4, 5))});
    }
    add("sound number 0", "horn").lines("SOUNDS", {"horn 0"});
    {
        auto& w = add("sound number beyond the sound files", "horn");
        // One sound file and number 2: the first number past the end, as 0 in the case before is
        // the first below the range.
        w.section("SOUNDFILES", {testkit::fileEntry("a.wav", {0})});
        w.lines("SOUNDS", {"horn 2"});
    }
    return cases;
}

TEST_F(ResourceMap, DamagedMapsAreReportedByTheEntryTheyStopAt) {
    for (Damage& d : damagedMaps()) {
        NameTable::clear();
        auto m = module({});
        testkit::TempDir formDir;
        const char* error = readMapInForm(*m, d.map, kResourceMapBinary, formDir);
        // Must stop the test here: the next line builds a std::string from the pointer, which is
        // undefined for null.
        ASSERT_NE(error, nullptr) << d.what;
        EXPECT_EQ(std::string(error), d.error) << d.what;
    }
}

TEST_F(ResourceMap, MaterialIndexesOutsideTheTablesNameTheMaterial) {
    // The map has one texture and no masks, so the three cases are a number above the range, a
    // number into an empty table, and 0, which lies below a count that starts at 1.
    for (const char* parameters : {"tex 3", "msk 1", "tex 0"}) {
        NameTable::clear();
        auto m = module({"stone"});
        testkit::ResourceMapWriter w;
        w.section("TEXTUREFILES", {testkit::fileEntry("a.txr", textureFile(1, 1, 0))});
        w.materials({{"stone", parameters}});
        const char* error = readMapInForm(*m, w, kResourceMapBinary, dir);
        ASSERT_NE(error, nullptr) << parameters;
        EXPECT_STREQ(error, "stone");
    }
}

TEST_F(ResourceMap, AMaterialLineWithOnlyItsNameIsFatal) {
    auto m = module({"bare"});
    testkit::ResourceMapWriter w;
    // Written as a raw line, because the blanks after the name are the point: they must not pass
    // for parameters, and they are gone from the name in the report.
    w.lines("MATERIALS", {"bare   "});
    EXPECT_NE(readMapInForm(*m, w, kResourceMapBinary, dir), nullptr);
    ASSERT_EQ(fatalReports().size(), 1u);
    EXPECT_EQ(fatalReports()[0], "Incorrect materialbare");
}

TEST_F(ResourceMap, AMappedMapThatCannotBeOpenedIsFatal) {
    auto m = module({});
    // An open, valid file, so the failure can come only from the path. The mapped form opens the
    // map by its name and does not make do with the handle.
    std::FILE* f = std::tmpfile();
    EXPECT_NE(m->readResourceMap("", f, kResourceMapMapped, (dir.path() + "/missing.rmp").c_str()), nullptr);
    ASSERT_EQ(fatalReports().size(), 1u);
    EXPECT_EQ(fatalReports()[0], "Cannot open *.rmp");
}

TEST(ResourceMapLine, BinaryLinesAreReadToABound) {
    // The zero bytes are appended as single characters, since a zero inside a literal would end
    // the string there. The lines are 8, 255 and 256 long: an ordinary one, the longest that fits
    // and the first that does not.
    std::string bytes =
        std::string("COLORS 1") + '\0' + std::string(255, 'a') + '\0' + std::string(256, 'b') + '\0' + "end";
    auto file = PictureFile::fromMemory(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // One more than the limit, for the terminating zero.
    char line[kMapLineLimit + 1];
    EXPECT_EQ(readCString(line, *file), MapLine::Read);
    EXPECT_STREQ(line, "COLORS 1");
    EXPECT_EQ(readCString(line, *file), MapLine::Read);
    EXPECT_EQ(std::strlen(line), 255u);
    EXPECT_EQ(readCString(line, *file), MapLine::TooLong);
    // A line that is too long still leaves a terminated string of its first 255 characters, which
    // is what lets an error message quote it.
    EXPECT_EQ(std::strlen(line), 255u);
    // Goes straight to the last three bytes, so the check does not depend on where the overlong
    // line left the reading position.
    file->seek(bytes.size() - 3);
    // The last line may end with the file.
    EXPECT_EQ(readCString(line, *file), MapLine::Read);
    EXPECT_STREQ(line, "end");
    // The end is reported only when not a single byte is left. The unterminated line before it
    // still counts as read, so a map's last line is not lost.
    EXPECT_EQ(readCString(line, *file), MapLine::End);
}

}  // namespace
