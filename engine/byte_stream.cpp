// The memory-backed byte stream.
#include "engine/byte_stream.h"

#include <cstring>

size_t MemoryByteStream::read(void* out, size_t size) {
    // readAt_ never passes the end, so the subtraction cannot wrap; at the end it gives 0 and
    // nothing is copied.
    const size_t n = size < bytes_.size() - readAt_ ? size : bytes_.size() - readAt_;
    if (n) std::memcpy(out, bytes_.data() + readAt_, n);
    readAt_ += n;
    return n;
}

size_t MemoryByteStream::write(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return size;
}
