// An independent look at a compound file's directory before the reader
// underneath walks it. The reader drops entries it cannot read and walks a
// directory whose links loop (leaking as it goes); a profile read in part
// and written back loses what was dropped. This walk follows the header,
// the sector allocation table and the directory's sibling and child links
// itself, with every index checked and every entry visited at most once,
// and counts the streams and storages the tree holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// The number of streams and storages below the root entry, or -1 when the
// directory is damaged: a sector or entry index outside the file, a chain
// or link that loops, or an entry in the tree that is neither a stream nor
// a storage.
long countDirectoryEntries(std::span<const uint8_t> bytes);

}  // namespace platform
