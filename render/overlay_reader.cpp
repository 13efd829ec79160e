// The ".ovl" reader: CLUSTER, OVERLAY and ROOM blocks of entries that name
// resources the module's resource map defined. A name is taken only when
// the object it stands for is of the kind its entry says, found among the
// module's own tables.
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/name_table.h"
#include "engine/token.h"
#include "platform/fs.h"
#include "render/group_nodes.h"
#include "render/load_fatal.h"
#include "render/mask.h"
#include "render/overlay.h"
#include "render/palette.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"

// Turns the lines of an overlay file into clusters, overlays and room records. The run method
// looks for a block's opening word and hands over to the method for that kind, which reads on from
// the same file up to END. Entries are looked up in the name table and accepted only when the
// pointer is in a set gathered beforehand or belongs to an item already built, so a block must
// follow the blocks it names. A fault travels up as false and ends the reading; blocks of memory
// are allocated afterwards.
int classifyOverlayWord(const char* word) {
    if (!word) return kOverlayBlank;
    // An exact comparison, made before any extension is looked at: "end" is a name and "END.txr"
    // an image.
    if (std::strcmp(word, "END") == 0) return kOverlayEnd;
    // Only the last dot counts: "wall.old.tga" is an image, while ".tga" is a name.
    const char* dot = std::strrchr(word, '.');
    if (!dot || dot == word) return kOverlayName;
    const char* extension = dot + 1;
    if (!std::strcmp(extension, "txr") || !std::strcmp(extension, "tga")) return kOverlayImage;
    if (!std::strcmp(extension, "msk")) return kOverlayMask;
    if (!std::strcmp(extension, "wav")) return kOverlaySound;
    if (!std::strcmp(extension, "plm")) return kOverlayPalette;
    return kOverlayUnknown;
}

// A longer line comes in pieces: of 80 characters the first call takes 69, and the next call reads
// the other 11 as a line of their own.
int readOverlayLine(std::FILE* file, OverlayLine& line) {
    line.word = nullptr;
    line.rest = nullptr;
    line.text[0] = 0;
    // A last line without a line break is still a line; the end of the file
    // is only where nothing more can be read.
    if (!file || !std::fgets(line.text, sizeof line.text, file)) return kOverlayEndOfFile;
    // Read as unsigned, so that characters above 127 belong to a word and do not compare as
    // negative values.
    unsigned char* p = reinterpret_cast<unsigned char*>(line.text);
    while (*p == ' ' || *p == '\t') ++p;
    // Line breaks, carriage returns and the closing zero all lie below 0x20, so a line of nothing
    // but spaces and tabs ends here too.
    if (*p < 0x20) return kOverlayBlank;
    line.word = reinterpret_cast<const char*>(p);
    while (*p > 0x20) ++p;
    // Decided before the separator is overwritten by the zero that ends the word. A word that runs
    // up to the line break leaves `rest` null.
    if (*p == ' ' || *p == '\t') line.rest = reinterpret_cast<char*>(p + 1);
    *p = 0;
    return classifyOverlayWord(line.word);
}

namespace {

// Returns false when the fatal report returned: the reading stops.
bool report(const char* pattern, const std::string& a = std::string(), const std::string& b = std::string()) {
    char text[256];
    // Arguments the pattern does not use are ignored, so a pattern may take both strings, the
    // first or neither. Text beyond 255 characters is cut off.
    std::snprintf(text, sizeof text, pattern, a.c_str(), b.c_str());
    loadFatal(text);
    return false;
}

bool reportIndex(const char* pattern, int index, const std::string& name) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, index, name.c_str());
    loadFatal(text);
    return false;
}

class OverlayReader {
public:
    OverlayReader(OverlaySystem& system, qvModule* module, std::FILE* file)
        : system_(system), module_(module), file_(file) {
        // Without a module the sets stay empty, so no image, mask, sound or room can be matched.
        if (!module) return;
        // The sets are filled once and not refreshed, so the tables must be complete before the
        // reader is made. Textures and backdrops share a set, as an image entry may name either.
        for (int i = 0; i < module->textures().size(); ++i) images_.insert(module->textures()[i]);
        for (int i = 0; i < module->backdrops().size(); ++i) images_.insert(module->backdrops()[i]);
        for (int i = 0; i < module->masks().size(); ++i) masks_.insert(module->masks()[i]);
        for (int i = 0; i < soundTableSize(); ++i) sounds_.insert(soundTableEntry(i));
        // Stored as qvNode pointers, the type that `room` casts back from.
        for (qvNode* n = module->nodes(); n; n = n->nextSibling())
            if (n->getType() == ntRoom) rooms_.insert(n);
        images_.erase(nullptr);
        masks_.erase(nullptr);
        sounds_.erase(nullptr);
    }

    void run();

private:
    bool cluster(const std::string& name);
    bool overlay(const std::string& name);
    bool room(const std::string& name);

    // Adds the object of that name to a block's entries when it is one of
    // `known`; false, reported, when the block is full or it is not.
    template <class T>
    bool collect(std::vector<T*>& into, const std::unordered_set<const void*>& known, const char* word,
                 const std::string& cluster, const char* tooMany, const char* notFound, T*& found) {
        // The 500th entry still fits; the 501st is refused before its name is looked up.
        if (into.size() >= OverlayItem::kMaxEntries) return report(tooMany, cluster);
        found = member<T>(known, word);
        if (!found) return report(notFound, word, cluster);
        into.push_back(found);
        return true;
    }
    // A cluster or named overlay that has no parent yet, as a child.
    bool child(std::vector<OverlayItem*>& children, const char* word) {
        if (children.size() >= OverlayItem::kMaxEntries) return report("Too many clasters in overlay.");
        OverlayItem* found = item(word);
        if (!found) return report("Not found %s cluster.", word);
        // A parent is set only when the block naming the child ends, so a name repeated within one
        // block passes here and is refused later by addChild.
        if (found->parent()) return report("Twice using cluster %s.", word);
        children.push_back(found);
        return true;
    }

    template <class T>
    static T* member(const std::unordered_set<const void*>& set, const char* name) {
        // The name table returns an untyped pointer. Being in the set is what shows its type, so
        // the cast may only follow that test.
        void* value = NameTable::find(name);
        return value && set.count(value) ? static_cast<T*>(value) : nullptr;
    }
    // Gives null for root overlays, for blocks not finished yet and for names of other kinds of
    // objects.
    OverlayItem* item(const char* name) const { return system_.namedItem(NameTable::find(name)); }
    int paletteIndex(const char* name) const {
        const void* value = NameTable::find(name);
        for (int i = 0; value && module_ && i < module_->paletteCount(); ++i)
            if (module_->palette(i) == value) return i;
        return -1;
    }

    OverlaySystem& system_;
    qvModule* module_;
    std::FILE* file_;
    OverlayLine line_;
    std::unordered_set<const void*> images_, masks_, sounds_, rooms_;
};

// The second word of a block's opening line, or empty.
std::string secondWord(OverlayLine& line) {
    char* cursor = line.rest;
    const char* word = cursor ? nextToken(&cursor) : nullptr;
    return word ? word : "";
}

void OverlayReader::run() {
    for (;;) {
        const int kind = readOverlayLine(file_, line_);
        if (kind == kOverlayEndOfFile) return;
        // Lines outside a block are skipped without a report. A block with an unknown opening word
        // is never entered, so its lines are skipped the same way.
        if (kind != kOverlayName) continue;
        // Copied, because the block methods read into the same line_ and overwrite its text.
        const std::string word = line_.word;
        const std::string name = secondWord(line_);
        bool go = true;
        if (word == "CLUSTER") {
            go = name.empty() ? report("Cluster have not name.") : cluster(name);
        } else if (word == "OVERLAY") {
            // Only an overlay may lack a name, which makes it a root overlay.
            go = overlay(name);
        } else if (word == "ROOM") {
            go = name.empty() ? report("Room have not name.") : room(name);
        }
        if (!go) return;
    }
}

bool OverlayReader::cluster(const std::string& name) {
    std::vector<Texture*> images;
    std::vector<Mask*> masks;
    std::vector<SoundFile*> sounds;
    std::vector<OverlayItem*> children;
    // Asked once, so that all sound lines of the block are treated alike.
    const bool soundOn = soundEnabled();
    for (;;) {
        const int kind = readOverlayLine(file_, line_);
        const char* word = line_.word;
        switch (kind) {
            case kOverlayEnd: {
                // Built only at END, because the constructor adds up the sizes of the objects and
                // needs the number of children as its capacity.
                auto made =
                    std::make_unique<Cluster>(module_, name.c_str(), std::move(images), std::move(masks),
                                              std::move(sounds), static_cast<int>(children.size()));
                Cluster* c = made.get();
                for (size_t i = 0; i < children.size(); ++i) {
                    // Entries A, B, A fail at index 2, since A has its parent by then. Nesting too
                    // deep fails here as well.
                    if (!c->addChild(children[i])) {
                        // Owned by the system all the same, so nothing leaks.
                        system_.addCluster(std::move(made));
                        return reportIndex("Error in using %d overlay in cluster %s.", static_cast<int>(i),
                                           name);
                    }
                }
                system_.addCluster(std::move(made));
                // Defined as an OverlayItem pointer, the type namedItem compares, and only now, so
                // a cluster cannot name itself.
                NameTable::define(name.c_str(), static_cast<OverlayItem*>(c));
                return true;
            }
            case kOverlayBlank:
                continue;
            case kOverlayImage: {
                Texture* t = nullptr;
                if (!collect(images, images_, word, name, "Too many images in cluster %s.",
                             "Not found %s image in cluster %s.", t))
                    return false;
                if (!(t->flags() & (kTextureOnDemand | kTextureDeferred)))
                    return report("Image %s in cluster %s has not \"noload\".", word, name);
                continue;
            }
            case kOverlayMask: {
                Mask* m = nullptr;
                if (!collect(masks, masks_, word, name, "Too many masks in cluster %s.",
                             "Not found %s mask in cluster %s.", m))
                    return false;
                continue;
            }
            case kOverlaySound: {
                SoundFile* sound = nullptr;
                // With sound off the name is not even looked up: the line is accepted and adds
                // nothing to the cluster's size.
                if (soundOn && !collect(sounds, sounds_, word, name, "Too many sounds in cluster %s.",
                                        "Not found %s sound in cluster %s.", sound))
                    return false;
                continue;
            }
            case kOverlayName:
                if (!child(children, word)) return false;
                continue;
            default:
                // The end of the file also lands here, so a block without END is a fault and not
                // an endless loop.
                return report("Unrecognize error in cluster %s.", name);
        }
    }
}

bool OverlayReader::overlay(const std::string& name) {
    std::vector<OverlayItem*> children;
    for (;;) {
        const int kind = readOverlayLine(file_, line_);
        const char* word = line_.word;
        if (kind == kOverlayBlank) continue;
        if (kind == kOverlayEnd) break;
        if (kind != kOverlayName) return report("Unrecognize error in overlay %s.", name);
        if (!child(children, word)) return false;
    }
    auto made = std::make_unique<Overlay>(module_, name.c_str(), static_cast<int>(children.size()));
    // Handed to the system before the children are added: if one is refused, those added earlier
    // still have a living parent.
    Overlay* o = system_.addOverlay(std::move(made), name.empty());
    for (OverlayItem* child : children)
        if (!o->addChild(child)) return report("Error in using cluster in overlay %s.", name);
    // Comes after the children, so an overlay that failed cannot be found by name.
    if (!name.empty()) NameTable::define(name.c_str(), static_cast<OverlayItem*>(o));
    return true;
}

bool OverlayReader::room(const std::string& name) {
    void* value = NameTable::find(name.c_str());
    if (!value || !rooms_.count(value)) return report("Not found room %s.", name);
    // Goes back through qvNode, the type the set holds; a cast straight from the untyped pointer
    // would skip any address adjustment between the two classes.
    RoomNode* node = static_cast<RoomNode*>(static_cast<qvNode*>(value));
    auto record = std::make_unique<RoomOverlay>();
    record->room = node;
    const bool haveBackdrops = module_ && module_->backdrops().size() > 0;
    // A room without an image line gets the first backdrop, index 0.
    const Texture* picture = haveBackdrops ? module_->backdrops()[0] : nullptr;
    for (;;) {
        const int kind = readOverlayLine(file_, line_);
        const char* word = line_.word;
        if (kind == kOverlayBlank) continue;
        if (kind == kOverlayEnd) break;
        if (kind == kOverlayImage) {
            picture = member<Texture>(images_, word);
            // Unless a known image has that name, "null.txr" means no picture, and the backdrop
            // becomes −1 when the module has any.
            if (!picture && std::strcmp(word, "null.txr") != 0) return report("Not found %s image", word);
        } else if (kind == kOverlayName) {
            // Unlike `child`, this accepts an item that already has a parent, so a room can ask
            // for a cluster nested inside overlays. The last such line wins.
            record->cluster = item(word);
            if (!record->cluster) return report("Not found cluster %s.", word);
        } else if (kind == kOverlayPalette) {
            // Palettes 3 and 5 together give the mask 0x28. A room without palette lines keeps
            // mask 0, which empties the request when the room is entered.
            const int i = paletteIndex(word);
            if (i < 0) return report("Not found Palette %s.", word);
            // The request is a 32-bit word: palettes beyond it cannot be asked for.
            if (i < 32) record->paletteMask |= 1u << i;
        } else {
            return report("Unrecognize error in ROOM OVL DESCRIPTION %s.", name);
        }
    }
    record->backdrop = haveBackdrops ? -1 : -2;
    // The loop runs to the end, so a texture listed twice among the backdrops gives the higher
    // index.
    for (int i = 0; haveBackdrops && i < module_->backdrops().size(); ++i)
        if (picture && module_->backdrops()[i] == picture) record->backdrop = i;
    // The room changes only after END, so a faulty block leaves its earlier record in place. A
    // second block for the same room replaces the pointer, while the system keeps both records.
    node->overlayItem = system_.addRoom(std::move(record));
    return true;
}

}  // namespace

std::unique_ptr<OverlaySystem> readOverlayFile(const char* path, qvModule* module, int allocate) {
    auto system = std::make_unique<OverlaySystem>(module);
    std::FILE* file = path ? platform::openFile(path, "rb") : nullptr;
    if (file) {
        // The names of clusters and overlays go with the system that owns
        // them (and so with its module).
        const void* previousOwner = NameTable::owner();
        NameTable::setOwner(static_cast<const void*>(system.get()));
        OverlayReader(*system, module, file).run();
        // Put back so that names defined after this are not removed along with this system.
        NameTable::setOwner(previousOwner);
        std::fclose(file);
    }
    // Done last because addChild changes sizes while the file is read. It also runs after a fault,
    // on whatever was built.
    system->allocate(allocate);
    return system;
}
