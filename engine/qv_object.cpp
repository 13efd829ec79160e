// qvObject links and their persistent record.
#include "engine/qv_object.h"

#include <cstdint>

#include "engine/binary_io.h"
#include "engine/warning_log.h"

namespace {

// What a loaded link holds until its list's owner fills in the real pointer.
qvObject* linkPlaceholder(int saved) {
    // Address 1 is no object: calling unlink or linkAfter on neighbours before the real pointers
    // are in would write through it.
    return saved ? reinterpret_cast<qvObject*>(static_cast<uintptr_t>(1)) : nullptr;
}

}  // namespace

std::unique_ptr<qvObject> qvObject::create(std::FILE* stream) {
    auto object = std::make_unique<qvObject>();
    object->load(stream);
    return object;
}

void qvObject::save(std::FILE* stream) {
    writeShort(stream, kObjectMarker);
    writeInt(stream, next_ ? 1 : 0);
    writeInt(stream, previous_ ? 1 : 0);
}

void qvObject::load(std::FILE* stream) {
    // The mask undoes sign extension: 0xFFFE read as a signed short is −2, and −2 & 0xffff is
    // 0xFFFE again.
    if ((readShort(stream) & 0xffff) != kObjectMarker) {
        std::fputs("Illegal format\n", stdout);
        fatalError("Illegal format");
    }
    // Next comes before previous, the order in which save writes them.
    next_ = linkPlaceholder(readInt(stream));
    previous_ = linkPlaceholder(readInt(stream));
}

void qvObject::saveAgain(std::FILE* stream) {
    save(stream);
}

void qvObject::linkAfter(qvObject* other) {
    previous_ = other;
    // The old successor is read before other->next_ is overwritten; otherwise the rest of the list
    // would be lost. `other` must not be null.
    next_ = other->next_;
    if (next_) next_->previous_ = this;
    other->next_ = this;
}

qvObject* qvObject::unlink() {
    // Kept because next_ is cleared below; a loop can remove objects while it walks the list.
    qvObject* successor = next_;
    if (previous_) previous_->next_ = next_;
    if (next_) next_->previous_ = previous_;
    previous_ = nullptr;
    next_ = nullptr;
    return successor;
}
