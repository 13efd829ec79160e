// The resource map reader: sections of entries in any of the three forms,
// the resources each entry makes, and the pass that gives the materials
// their textures, masks and colours.
#include "render/resource_map.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "engine/token.h"
#include "engine/warning_log.h"
#include "render/load_fatal.h"
#include "render/mask.h"
#include "render/palette.h"
#include "render/picture_file.h"
#include "render/picture_reader.h"
#include "render/resource_text.h"
#include "render/sector_reader.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"

// Reads a block and then seeks back to the byte after the terminator, so the next call starts on
// the next line. With a start of 100 and "COLORS 0" the terminator lies at offset 8 and the file
// is left at 109. The buffer must hold kMapLineLimit + 1 bytes. A failed read is reported as End,
// just like the end of the file.
MapLine readCString(char* buffer, PictureFile& file) {
    buffer[0] = 0;
    if (file.remaining() == 0) return MapLine::End;
    const uint64_t start = file.position();
    // One byte more than the limit is asked for, so that a line of exactly kMapLineLimit
    // characters still shows its terminator and is not taken for one that is too long.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(file.remaining(), kMapLineLimit + 1));
    if (!file.read(buffer, want)) return MapLine::End;
    const void* nul = std::memchr(buffer, 0, want);
    if (nul) {
        file.seek(start + static_cast<uint64_t>(static_cast<const char*>(nul) - buffer) + 1);
        return MapLine::Read;
    }
    if (want > kMapLineLimit) {
        // The cut line is still terminated, because callers take the name for their error text
        // from it.
        buffer[kMapLineLimit] = 0;
        file.seek(start + kMapLineLimit);
        return MapLine::TooLong;
    }
    // The last line of the file may end at its end.
    buffer[want] = 0;
    return MapLine::Read;
}

namespace {

// fgets also fills buffers of this size, with kMapKeywordLine + 1 or kMapTextLine + 1 as its
// bound, so neither of those limits may exceed kMapLineLimit.
constexpr size_t kLineBuffer = kMapLineLimit + 1;
// Every tenth texture gives the loading screen a turn.
constexpr int kTexturesPerProgress = 10;
// The smallest entry of a binary file section: a one-letter name, its
// terminator and the 32-bit length.
constexpr uint64_t kMinFileEntryBytes = 6;
constexpr int kPaletteEntries = 256;
// The material colour word: the palette's red repeated in three bytes.
constexpr uint32_t kGreyWord = 0x010101;

// The first character that is neither blank nor tab decides: a control character such as the line
// end makes the line blank. The cast keeps bytes from 0x80 up from comparing as negative where
// char is signed.
bool isBlank(const char* line) {
    for (const char* p = line; *p; ++p) {
        if (*p == ' ' || *p == '\t') continue;
        return static_cast<unsigned char>(*p) < 0x20;
    }
    return true;
}

// The tokens of a line, cut from a copy.
struct LineTokens {
    explicit LineTokens(const char* line) : text(line) {
        char* cursor = text.data();
        while (char* t = nextToken(&cursor)) words.push_back(t);
    }
    // The words point into the copy.
    LineTokens(const LineTokens&) = delete;
    LineTokens& operator=(const LineTokens&) = delete;
    // Gives null past the last word, so callers can test for an optional word with t[1] alone.
    const char* operator[](size_t i) const { return i < words.size() ? words[i] : nullptr; }
    bool is(size_t i, const char* word) const { return i < words.size() && std::strcmp(words[i], word) == 0; }
    // Must live as long as the words are used. A short string may keep its characters inside the
    // object, so even a move could leave the words dangling; deleting the copy operations rules
    // out moves as well.
    std::string text;
    std::vector<const char*> words;
};

// The text after the word that begins the line and the blank or tab that
// ends it, as it stands; null when no such blank follows.
const char* afterFirstWord(const char* line) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
    while (*p == ' ' || *p == '\t') ++p;
    while (*p > 0x20) ++p;
    // A line end or terminator straight after the word means there is no value. Otherwise just one
    // separator is dropped: for "glow  1 2" the result is " 1 2", with the second blank kept and
    // any line end still attached.
    if (*p != ' ' && *p != '\t') return nullptr;
    return reinterpret_cast<const char*>(p + 1);
}

// Accepts null, so the result of afterFirstWord can be passed in unchecked.
bool hasPrintable(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        if (*p > 0x20) return true;
    return false;
}

}  // namespace

// One reading of a map into a module.
class ResourceMapReader {
public:
    // Where an embedded file lies in a binary map.
    struct Embedded {
        // Position in the map of the first byte after the 32-bit length. It stays 0 in the text
        // form, where entries name separate files.
        uint64_t start = 0;
        uint64_t length = 0;
    };

    // The folder is put directly in front of a sound's name with no separator added, so it has to
    // end in its own.
    ResourceMapReader(qvModule& module, const char* folder, int form)
        : m_(module), form_(form), binary_(form != kResourceMapText) {
        // ".\" is the working folder: names are used as they stand.
        if (folder && std::strcmp(folder, ".\\") != 0) folder_ = folder;
    }

    // Returns null on success, else the error text, which is held by the module and therefore
    // outlives the reader.
    const char* run(std::FILE* file, const char* path);

private:
    enum class Entry { Ok, Cut, TooLong };
    using Section = const char* (ResourceMapReader::*)(int n);
    struct Keyword {
        const char* word;
        bool fileEntries;  // each entry carries a file
        Section read;
    };
    static const Keyword kKeywords[];

    // Lines.
    bool readLine(char* buffer, int textLimit, MapLine& status);
    // Skips blank lines, so they do not count towards a section's n entries.
    Entry entryLine(char* buffer);
    uint64_t bytesLeft() const;
    bool countFits(int n, bool fileEntries) const;
    bool embedded(Embedded& data);
    // Empty unless the map is memory-mapped; the mask and texture readers are given it along with
    // the file.
    std::span<const uint8_t> mapping() const {
        return form_ == kResourceMapMapped ? mapped_ : std::span<const uint8_t>();
    }

    // The n entries of the current section, each handed to `each` with its
    // index, line, tokens and (file entries of the binary forms) its
    // embedded file, at whose start the map then stands; reading goes on
    // after the file whatever `each` read of it. The first error ends it.
    template <class Each>
    const char* entries(int n, bool fileEntries, Each each);

    // Keeps the text in the module before returning a pointer to it, since the argument is often a
    // temporary or a word of a line buffer about to go out of scope.
    const char* fail(const std::string& text) {
        m_.error_ = text;
        return m_.error_.c_str();
    }

    const char* colours(int n);
    const char* effects(int n);
    const char* soundFiles(int n);
    const char* sounds(int n);
    const char* maskFiles(int n);
    const char* textureFiles(int n);
    const char* materials(int n);
    const char* paletteFiles(int n);
    const char* backFiles(int n);
    const char* finish();

    std::unique_ptr<Texture> binaryTexture(const LineTokens& t, uint64_t start);
    std::unique_ptr<Texture> namedTexture(const char* name, bool onDemand);
    std::unique_ptr<Texture> binaryBackdrop(const LineTokens& t, uint64_t start);
    std::unique_ptr<Mask> binaryMask(const LineTokens& t, const Embedded& data);

    qvModule& m_;
    int form_;
    bool binary_;
    std::string folder_;
    std::FILE* text_ = nullptr;
    uint64_t textSize_ = 0;
    // Owned by the module's resourceFiles_ list; this pointer, file_ and mapped_ all refer to what
    // that entry holds. Set in the binary forms only.
    ModuleResourceFile* resources_ = nullptr;
    PictureFile* file_ = nullptr;
    std::span<const uint8_t> mapped_;
    std::string keyword_;
    int soundFileCount_ = -1;  // −1: no SOUNDFILES section
    // The 1-based number and the name of each SOUNDS entry, kept for finish() because SOUNDFILES
    // may come later in the map than SOUNDS.
    std::vector<std::pair<int, std::string>> soundNumbers_;
};

// Keywords match exactly, case included. The second field must be true for sections whose binary
// entries carry a length and a file, because both the count check and the entry loop depend on it.
const ResourceMapReader::Keyword ResourceMapReader::kKeywords[] = {
    {"COLORS", false, &ResourceMapReader::colours},
    {"EFFECTS", false, &ResourceMapReader::effects},
    {"SOUNDFILES", true, &ResourceMapReader::soundFiles},
    {"SOUNDS", false, &ResourceMapReader::sounds},
    {"MASKFILES", true, &ResourceMapReader::maskFiles},
    {"TEXTUREFILES", true, &ResourceMapReader::textureFiles},
    {"MATERIALS", false, &ResourceMapReader::materials},
    {"PALETTEFILES", true, &ResourceMapReader::paletteFiles},
    {"BACKFILES", true, &ResourceMapReader::backFiles},
};

// False means the end only. A line that is too long still returns true, so callers must look at
// status as well. The text limit has no effect on the binary forms, where readCString applies
// kMapLineLimit.
bool ResourceMapReader::readLine(char* buffer, int textLimit, MapLine& status) {
    if (binary_) {
        status = readCString(buffer, *file_);
        return status != MapLine::End;
    }
    status = MapLine::Read;
    if (!std::fgets(buffer, textLimit + 1, text_)) {
        status = MapLine::End;
        buffer[0] = 0;
        return false;
    }
    return true;
}

ResourceMapReader::Entry ResourceMapReader::entryLine(char* buffer) {
    MapLine status;
    while (readLine(buffer, kMapTextLine, status)) {
        if (status == MapLine::TooLong) return Entry::TooLong;
        if (!isBlank(buffer)) return Entry::Ok;
    }
    return Entry::Cut;
}

// Gives 0 when the position is unknown or past the measured size, and countFits then refuses any
// section with a count above 0.
uint64_t ResourceMapReader::bytesLeft() const {
    if (binary_) return file_->remaining();
    const long at = std::ftell(text_);
    return at < 0 || static_cast<uint64_t>(at) > textSize_ ? 0 : textSize_ - static_cast<uint64_t>(at);
}

// A section cannot hold more entries than the bytes left could carry; a
// larger count is a cut section, found before any table is sized by it.
bool ResourceMapReader::countFits(int n, bool fileEntries) const {
    const uint64_t left = bytesLeft();
    // With 60 bytes left, a binary file section can hold at most 60 / 6 = 10 entries, so a count
    // of 11 is refused. Other entries need at least one byte each. The count was raised to 0 or
    // more in run(), so the cast cannot wrap.
    const uint64_t most = binary_ && fileEntries ? left / kMinFileEntryBytes : left;
    return static_cast<uint64_t>(n) <= most;
}

// Reads the length and leaves the map at the file's first byte: a length field at 200 gives a
// start of 204. The sign is tested before the cast, as a negative length would otherwise become a
// huge one. A file may end exactly at the end of the map.
bool ResourceMapReader::embedded(Embedded& data) {
    int32_t n = 0;
    if (!file_->readI32(n) || n < 0 || static_cast<uint64_t>(n) > file_->remaining()) return false;
    data.start = file_->position();
    data.length = static_cast<uint64_t>(n);
    return true;
}

template <class Each>
const char* ResourceMapReader::entries(int n, bool fileEntries, Each each) {
    const bool embeddedFiles = fileEntries && binary_;
    char line[kLineBuffer];
    for (int i = 0; i < n; ++i) {
        const Entry e = entryLine(line);
        // The map ended before the nth entry, so the error names the section; errors in a single
        // entry name that entry instead.
        if (e == Entry::Cut) return fail(keyword_);
        LineTokens t(line);
        if (e == Entry::TooLong) return fail(t[0] ? t[0] : line);
        Embedded data;
        if (embeddedFiles && !embedded(data)) return fail(t[0]);
        const char* error = each(i, line, t, data);
        // Comes before the error test and does not depend on how far the handler read. Sound
        // entries need it too, since they are read through the C stream and not through file_.
        if (embeddedFiles) file_->seek(data.start + data.length);
        if (error) return error;
    }
    return nullptr;
}

const char* ResourceMapReader::run(std::FILE* file, const char* path) {
    if (!file) return fail("");
    if (binary_) {
        auto resources = std::make_unique<ModuleResourceFile>();
        // The stream is handed to the module's resource record, because masks and textures made
        // from this map keep referring to the file after the reader is gone.
        resources->stream = file;
        if (form_ == kResourceMapMapped) {
            m_.mapped_ = true;
            if (!path || !resources->mapping.openReadOnly(path)) {
                // The record goes to the module even on failure, as it already holds the stream.
                m_.resourceFiles_.push_back(std::move(resources));
                loadFatal("Cannot open *.rmp");
                return fail("Cannot open *.rmp");
            }
            mapped_ = std::span<const uint8_t>(resources->mapping.data(), resources->mapping.size());
            resources->pictures = PictureFile::fromMemory(mapped_);
        } else {
            resources->pictures = PictureFile::fromStream(file);
        }
        // Without a path there is no sector reader, and the textures and backdrops are given null
        // for it.
        if (path) {
            resources->sectors = std::make_unique<SectorReader>();
            resources->sectors->open(path);
        }
        // Both pointers are taken before the move. Moving the unique_ptr does not move the record
        // it points to, so they stay valid.
        resources_ = resources.get();
        file_ = resources->pictures.get();
        m_.resourceFiles_.push_back(std::move(resources));
        if (!file_) return fail("");
    } else {
        text_ = file;
        // The size is measured by going to the end and back to where the map began, which need not
        // be the start of the file. If that fails the size stays 0 and countFits refuses every
        // non-empty section.
        const long at = std::ftell(file);
        if (at >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            textSize_ = end > 0 ? static_cast<uint64_t>(end) : 0;
            std::fseek(file, at, SEEK_SET);
        }
    }

    char line[kLineBuffer];
    MapLine status;
    while (readLine(line, kMapKeywordLine, status)) {
        LineTokens t(line);
        if (status == MapLine::TooLong) return fail(t[0] ? t[0] : line);
        if (isBlank(line)) continue;
        m_.progress();
        keyword_ = t[0];
        // A missing or negative count becomes 0: "COLORS" and "COLORS -3" both give an empty
        // section. The section's reader still runs, so its table is sized to 0.
        const int n = std::max(t[1] ? resourceInt(t[1]) : 0, 0);
        const Keyword* k = nullptr;
        for (const Keyword& candidate : kKeywords)
            if (keyword_ == candidate.word) k = &candidate;
        if (!k) return fail("illegal keyword " + keyword_);
        // Material records exist before the map is read and are only filled in here, so the count
        // has to agree with the module's own.
        if (k->read == &ResourceMapReader::materials && n != m_.materialCount()) return fail("num materials");
        if (!countFits(n, k->fileEntries)) return fail(keyword_);
        if (const char* error = (this->*(k->read))(n)) return error;
    }
    // Links between sections are resolved only once the whole map is read, so sections may come in
    // any order.
    return finish();
}

// The entries are read and dropped, which is still necessary: it brings the map to the next
// section's keyword.
const char* ResourceMapReader::colours(int n) {
    return entries(n, false, [](int, const char*, const LineTokens&, const Embedded&) -> const char* {
        return nullptr;
    });
}

const char* ResourceMapReader::effects(int n) {
    m_.effects_.resize(static_cast<size_t>(n));
    return entries(n, false,
                   [&](int i, const char* line, const LineTokens& t, const Embedded&) -> const char* {
                       qvModule::Effect& effect = m_.effects_[static_cast<size_t>(i)];
                       effect.name = t[0];
                       // Taken from the raw line and not from the tokens, so that blanks within
                       // the value survive.
                       const char* rest = afterFirstWord(line);
                       effect.hasValue = hasPrintable(rest);
                       effect.value = effect.hasValue ? rest : "";
                       return nullptr;
                   });
}

const char* ResourceMapReader::soundFiles(int n) {
    // The table is made for n sounds before the loop loads samples into slots 0 to n - 1.
    soundCreateTable(n);
    soundFileCount_ = n;
    return entries(
        n, true, [&](int i, const char*, const LineTokens& t, const Embedded& data) -> const char* {
            const bool onDemand = t.is(1, "noload");
            SoundSample* sample = nullptr;
            if (!binary_) {
                sample = soundLoad(folder_ + t[0], i, onDemand);
            } else if (soundEnabled() && data.length <= static_cast<uint64_t>(INT32_MAX) &&
                       std::fseek(resources_->stream, static_cast<long>(data.start), SEEK_SET) == 0) {
                sample = soundLoadFromFile(resources_->stream, i, static_cast<int>(data.length), onDemand);
            }
            // A sample that was not loaded is no error here, unlike a missing mask, texture or
            // palette: the name is defined with null and the map reading goes on.
            NameTable::define(t[0], sample);
            return nullptr;
        });
}

const char* ResourceMapReader::sounds(int n) {
    m_.soundSources_.resize(n);
    return entries(n, false, [&](int i, const char*, const LineTokens& t, const Embedded&) -> const char* {
        // Numbers in the map count from 1 and slots from 0, so "horn 3" plays slot 2. The upper
        // bound waits for finish(), when the number of sound files is known.
        const int number = resourceInt(t[1]);
        if (number < 1) return fail(t[0]);
        soundNumbers_.emplace_back(number, t[0]);
        auto source = std::make_unique<SoundSource>(t[0], number - 1, true);
        // The raw pointer is registered first, because the source is empty after the move into the
        // module's table.
        NameTable::define(t[0], source.get());
        m_.soundSources_.set(i, std::move(source));
        return nullptr;
    });
}

std::unique_ptr<Mask> ResourceMapReader::binaryMask(const LineTokens& t, const Embedded& data) {
    const bool onDemand = t.is(1, "noload");
    // These masks are built with the file and the place of their data, so they stay tied to the
    // map. A plain entry of a stream map is read outright at the end instead.
    if (form_ == kResourceMapMapped || onDemand) {
        auto mask = std::make_unique<Mask>(t[0], file_, data.start, data.length);
        if (!readMask(*mask, *file_, data.length, mapping())) return nullptr;
        // In a stream map only "noload" entries get here. Their header and data have been checked
        // by readMask, and the mask is then marked as not loaded.
        if (form_ != kResourceMapMapped) {
            mask->setFlags(kMaskNotOwned);
            mask->clearFlags(kMaskLoaded);
        }
        return mask;
    }
    return readMaskFromFile(*file_, data.length);
}

const char* ResourceMapReader::maskFiles(int n) {
    m_.masks_.resize(n);
    return entries(n, true,
                   [&](int i, const char*, const LineTokens& t, const Embedded& data) -> const char* {
                       std::unique_ptr<Mask> mask;
                       if (binary_) {
                           mask = binaryMask(t, data);
                       } else if (t.is(1, "noload")) {
                           mask = std::make_unique<Mask>(t[0]);
                           mask->setSourceFolder(folder_);
                           // Only the header is read for a "noload" mask; a header that cannot be
                           // read drops the mask, which fails the entry below.
                           if (readMaskHeaderFile(*mask, folder_, t[0]))
                               mask->setData(nullptr, 0, false);
                           else
                               mask.reset();
                       } else {
                           mask = loadMaskFile(folder_, t[0]);
                       }
                       if (!mask) return fail(t[0]);
                       NameTable::define(t[0], mask.get());
                       m_.masks_.set(i, std::move(mask));
                       return nullptr;
                   });
}

// The second word selects the loading: "noload" defers the pixels and may be followed by "memfix",
// while "memfix" in second place leaves only the loaded flag set. In the other cases the second
// word is "bumpcoord" or a number for the user value.
std::unique_ptr<Texture> ResourceMapReader::binaryTexture(const LineTokens& t, uint64_t start) {
    std::unique_ptr<Texture> texture;
    if (t.is(1, "noload")) {
        texture = std::make_unique<Texture>(t[0], file_, start);
        if (!readTextureChunks(*texture, *file_, mapping())) return nullptr;
        if (form_ == kResourceMapMapped) texture->clearFlags(kTextureLoaded);
        texture->setFlags(t.is(2, "memfix") ? kTextureOnDemand : kTextureDeferred);
    } else {
        const uint32_t flags =
            t.is(1, "memfix") ? kTextureLoaded : kTextureLoaded | kTextureOnDemand | kTextureDeferred;
        if (form_ == kResourceMapMapped) {
            texture = std::make_unique<Texture>(t[0], file_, start);
            if (!readTextureChunks(*texture, *file_, mapping())) return nullptr;
            texture->setFlags(flags);
        } else {
            texture = readTexture(*file_, t[0], flags);
            if (!texture) return nullptr;
        }
        if (t.is(1, "bumpcoord"))
            texture->setKind(kTextureKindBump);
        else if (t[1])
            texture->setUserValue(resourceInt(t[1]));
    }
    // Runs for every kind of entry, so a deferred texture has its reader whichever branch made it.
    texture->setSectorReader(resources_->sectors.get());
    return texture;
}

// Serves the text form for both textures and backdrops, where each name is a file in the map's
// folder.
std::unique_ptr<Texture> ResourceMapReader::namedTexture(const char* name, bool onDemand) {
    if (!onDemand) return loadTextureFile(folder_, name);
    auto texture = std::make_unique<Texture>(name);
    texture->setSourceFolder(folder_);
    if (!readTextureHeaderFile(*texture, folder_, name)) return nullptr;
    // Marked on demand: its first use reads the pixels.
    texture->setData(nullptr, 0, nullptr, 0, false);
    return texture;
}

const char* ResourceMapReader::textureFiles(int n) {
    m_.textures_.resize(n);
    return entries(n, true,
                   [&](int i, const char*, const LineTokens& t, const Embedded& data) -> const char* {
                       if (i % kTexturesPerProgress == 0) m_.progress();
                       std::unique_ptr<Texture> texture;
                       if (binary_) {
                           texture = binaryTexture(t, data.start);
                           // A picture whose pixels run past its entry would
                           // take the next entry's bytes as its own.
                           if (texture && file_->position() > data.start + data.length) texture.reset();
                       } else {
                           // "noload" and "bumpcoord" are both looked for as the second word, so a
                           // text entry can have one or the other.
                           texture = namedTexture(t[0], t.is(1, "noload"));
                           if (texture && t.is(1, "bumpcoord")) texture->setKind(kTextureKindBump);
                       }
                       if (!texture) return fail(t[0]);
                       NameTable::define(t[0], texture.get());
                       m_.textures_.set(i, std::move(texture));
                       return nullptr;
                   });
}

const char* ResourceMapReader::materials(int n) {
    return entries(n, false, [&](int, const char* line, const LineTokens& t, const Embedded&) -> const char* {
        const char* name = t[0];
        const char* rest = afterFirstWord(line);
        // The search does not stop at the first match, so records that share a name all get the
        // same values. A name that no record has is passed over without an error.
        for (int k = 0; k < m_.materialCount(); ++k) {
            MaterialRecord& material = m_.materials_[static_cast<size_t>(k)];
            if (std::strcmp(material.name, name) != 0) continue;
            if (!hasPrintable(rest)) {
                loadFatal("Incorrect material", name);
                return fail(name);
            }
            parseMaterial(rest, material);
            // "mat_road" (alone or before a slash) names road slot 0,
            // "mat_road0" to "mat_road4" slots 1 to 5.
            if (std::strncmp(name, "mat_road", 8) == 0) {
                // The first eight characters matched, so index 8 is at worst the terminator.
                // "mat_road3" gives '3' - '0' + 1, slot 4. The slot holds the material's index,
                // and a later match for the same slot replaces it.
                const char c = name[8];
                if (c == 0 || c == '/')
                    m_.roadMaterials_[0] = k;
                else if (c >= '0' && c <= '4')
                    m_.roadMaterials_[c - '0' + 1] = k;
            }
            NameTable::define(name, &material);
        }
        return nullptr;
    });
}

const char* ResourceMapReader::paletteFiles(int n) {
    m_.palettes_.resize(n);
    m_.declaredPalettes_ = n;
    return entries(n, true, [&](int i, const char*, const LineTokens& t, const Embedded&) -> const char* {
        // In the binary forms the map already stands at the embedded file's start, so the colour
        // tables are read from the current position.
        std::unique_ptr<Palette> palette = binary_ ? readColorTables(*file_) : loadPaletteFile(folder_, t[0]);
        if (!palette) return fail(t[0]);
        NameTable::define(t[0], palette.get());
        m_.palettes_.set(i, std::move(palette));
        return nullptr;
    });
}

// Differs from binaryTexture in that it sets no loading flags and takes no user value or bump
// kind.
std::unique_ptr<Texture> ResourceMapReader::binaryBackdrop(const LineTokens& t, uint64_t start) {
    std::unique_ptr<Texture> picture;
    if (t.is(1, "noload")) {
        picture = std::make_unique<Texture>(t[0], file_, start);
        if (!readTextureChunks(*picture, *file_, mapping())) return nullptr;
    } else {
        picture = readTexture(*file_, t[0], 0);
        if (!picture) return nullptr;
    }
    picture->setSectorReader(resources_->sectors.get());
    return picture;
}

const char* ResourceMapReader::backFiles(int n) {
    m_.backdrops_.resize(n);
    return entries(n, true,
                   [&](int i, const char*, const LineTokens& t, const Embedded& data) -> const char* {
                       std::unique_ptr<Texture> picture =
                           binary_ ? binaryBackdrop(t, data.start) : namedTexture(t[0], t.is(1, "noload"));
                       if (!picture) return fail(t[0]);
                       NameTable::define(t[0], picture.get());
                       m_.backdrops_.set(i, std::move(picture));
                       return nullptr;
                   });
}

const char* ResourceMapReader::finish() {
    for (const auto& [number, name] : soundNumbers_)
        if (soundFileCount_ >= 0 && number > soundFileCount_) return fail(name);
    const Palette* first = m_.paletteCount() > 0 ? m_.palette(0) : nullptr;
    for (MaterialRecord& material : m_.materials_) {
        if (material.flags & kMaterialTextured) {
            // Materials hold plain pointers into the module's tables, so those tables must keep
            // their textures and masks for as long as the materials are used.
            material.texture = m_.textures_[material.textureIndex];
            if (!material.texture) return fail(material.name);
        }
        if (material.flags & kMaterialMasked) {
            material.mask = m_.masks_[material.maskIndex];
            if (!material.mask) return fail(material.name);
        }
        if (first) {
            // A local copy: an index outside 0 to 255 is reported and entry 0 is used for the
            // colour, while the record keeps its own index. Without a palette the colour is left
            // as it was.
            int index = material.colourIndex;
            if (index < 0 || index >= kPaletteEntries) {
                const std::string text = std::string("Material colour outside the palette: ") + material.name;
                warning(text.c_str(), index);
                index = 0;
            }
            // Each palette entry takes three bytes, red first, so index 5 reads byte 15. A red of
            // 0x40 times 0x010101 gives 0x404040.
            material.colour = first->rgb()[index * 3] * kGreyWord;
        }
    }
    return nullptr;
}

const char* qvModule::readResourceMap(const char* folder, std::FILE* file, int form, const char* path) {
    error_.clear();
    // Tested before the name table's owner is changed, so this early return has nothing to
    // restore.
    if (form != kResourceMapText && form != kResourceMapBinary && form != kResourceMapMapped) {
        error_ = "illegal resource map form";
        return error_.c_str();
    }
    // Names defined during the reading are entered with this module as owner. The previous owner
    // is put back whether or not the reading succeeded, so that one module's map can be read while
    // another owner is set.
    const void* previousOwner = NameTable::owner();
    NameTable::setOwner(static_cast<const void*>(this));
    ResourceMapReader reader(*this, folder, form);
    const char* result = reader.run(file, path);
    NameTable::setOwner(previousOwner);
    return result;
}
