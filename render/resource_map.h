// The pieces of resource-map reading that other code shares: the open
// resource file a module keeps for its binary maps, and the reader of the
// binary forms' lines. The reader itself is `qvModule::readResourceMap`.
//
// A resource map is a run of sections, each a keyword line with an entry
// count and that many entry lines (COLORS, EFFECTS, SOUNDFILES, SOUNDS,
// MASKFILES, TEXTUREFILES, MATERIALS, PALETTEFILES, BACKFILES). In the
// binary forms lines end with a NUL byte and every file entry is followed by
// its 32-bit length and the embedded file; in the text form lines end with
// a line break and file entries name files in the module's folder.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "platform/file_mapping.h"

class PictureFile;
class SectorReader;

// Bytes of the longest line of a binary map, its terminator not counted.
constexpr size_t kMapLineLimit = 255;
// Text-form lines are read in pieces of at most these many characters.
constexpr int kMapTextLine = 79;
constexpr int kMapKeywordLine = 69;

// What a module keeps open of a binary resource map for the resources it
// loads later: the map's file (and its mapping, for the mapped form), the
// picture readers' view of it, and the sector reader of deferred textures.
struct ModuleResourceFile {
    ModuleResourceFile() = default;
    ~ModuleResourceFile();
    ModuleResourceFile(const ModuleResourceFile&) = delete;
    ModuleResourceFile& operator=(const ModuleResourceFile&) = delete;

    std::FILE* stream = nullptr;  // owned
    platform::FileMapping mapping;
    std::unique_ptr<PictureFile> pictures;
    std::unique_ptr<SectorReader> sectors;
};

enum class MapLine {
    Read,     // a line, terminated (the file's last line may end with the file)
    End,      // no byte left
    TooLong,  // no terminator within kMapLineLimit bytes: the bytes read, cut there
};
// Reads a NUL-terminated line of a binary map at the file's position into
// `buffer` (kMapLineLimit + 1 bytes), always terminated, and moves past its
// terminator. The file never moves past its end.
MapLine readCString(char* buffer, PictureFile& file);
