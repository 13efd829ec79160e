// Event packets: building, checking a received block, walking the records.
#include "net/event_packet.h"

#include <climits>
#include <cstring>

#include "net/net_hooks.h"

namespace {

// Builds a packet of typed records in one byte buffer and reads it back through a cursor. The add
// methods append a record's bytes and end with finishRecord, which rewrites the total length and
// count in the header, so the buffer is a whole packet between adds. A received block enters
// through assign, which copies it, checks its lengths and marks it refused when they do not agree.
// The readers go through readHead and recordType, which check the bounds before a field is taken,
// and leave the cursor alone until next steps over the record.
bool knownType(int type) {
    return type == EventPacket::kObjectState || type == EventPacket::kFloatRecord ||
           type == EventPacket::kIntRecord || type == EventPacket::kDataRecord;
}

}  // namespace

EventPacket::EventPacket() {
    reset();
}

// Puts the four bytes together lowest first, so the result does not depend on the machine's byte
// order: 2C 01 00 00 gives 300. A word that would pass the end reads as 0.
int32_t EventPacket::wordAt(size_t offset) const {
    if (offset + 4 > bytes_.size()) return 0;
    const uint8_t* p = bytes_.data() + offset;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void EventPacket::appendWord(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Counts the record just appended and writes both header words again. The eight header bytes must
// already be in the buffer, as reset puts them there.
void EventPacket::finishRecord() {
    ++count_;
    uint32_t total = static_cast<uint32_t>(bytes_.size());
    uint32_t count = static_cast<uint32_t>(count_);
    for (int i = 0; i < 4; ++i) {
        bytes_[i] = static_cast<uint8_t>(total >> (8 * i));
        bytes_[4 + i] = static_cast<uint8_t>(count >> (8 * i));
    }
}

void EventPacket::reset() {
    bytes_.assign(kHeaderSize, 0);
    // finishRecord adds one, so starting at -1 leaves an empty packet with a count of 0.
    count_ = -1;
    finishRecord();  // writes {8, 0}
    cursor_ = kHeaderSize;
    refused_ = false;
}

// Type 1, id 4, flag 1 and six floats of 4 bytes make the 30 that recordSizeAt steps by.
void EventPacket::addObjectState(int id, const float six[6], char flag) {
    bytes_.push_back(kObjectState);
    appendWord(static_cast<uint32_t>(id));
    bytes_.push_back(static_cast<uint8_t>(flag));
    for (int i = 0; i < 6; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &six[i], sizeof bits);
        appendWord(bits);
    }
    finishRecord();
}

void EventPacket::addFloat(int id, double value) {
    float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    bytes_.push_back(kFloatRecord);
    appendWord(static_cast<uint32_t>(id));
    appendWord(bits);
    finishRecord();
}

void EventPacket::addInt(int id, int value) {
    bytes_.push_back(kIntRecord);
    appendWord(static_cast<uint32_t>(id));
    appendWord(static_cast<uint32_t>(value));
    finishRecord();
}

int EventPacket::addData(int id, const void* bytes, int n) {
    if (n < 0 || (n > 0 && !bytes)) return -1;
    // Summed as long long, since an int sum could overflow. The size and the cursor are handed out
    // as ints, so the packet must stay within INT_MAX.
    if (static_cast<long long>(bytes_.size()) + kDataHeaderSize + n > INT_MAX) return -1;
    bytes_.push_back(kDataRecord);
    appendWord(static_cast<uint32_t>(id));
    appendWord(static_cast<uint32_t>(n));
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    if (n > 0) bytes_.insert(bytes_.end(), b, b + n);
    finishRecord();
    return count_;
}

bool EventPacket::addRecordFrom(const EventPacket& other) {
    if (other.recordType() != kRecord) return false;
    const size_t at = static_cast<size_t>(other.cursor_);
    const long long size = other.recordSizeAt(at);
    if (static_cast<long long>(bytes_.size()) + size > INT_MAX) return false;
    const uint8_t* from = other.bytes_.data() + at;
    bytes_.insert(bytes_.end(), from, from + size);
    finishRecord();
    return true;
}

// The offset must lie inside the bytes and hold a known type, since the default branch takes
// whatever is left as a data record.
long long EventPacket::recordSizeAt(size_t offset) const {
    size_t left = bytes_.size() - offset;
    long long size;
    switch (bytes_[offset]) {
        case kObjectState:
            size = kObjectStateSize;
            break;
        case kFloatRecord:
        case kIntRecord:
            size = kValueRecordSize;
            break;
        default: {  // a data record: its length field must be there and sane
            if (left < static_cast<size_t>(kDataHeaderSize)) return -1;
            int32_t n = wordAt(offset + 5);
            if (n < 0) return -1;
            size = kDataHeaderSize + static_cast<long long>(n);
        }
    }
    return static_cast<size_t>(size) <= left ? size : -1;
}

int EventPacket::assign(const void* bytes, int length) {
    // A null block or a negative length becomes an empty one, which is then refused as
    // kShortHeader.
    if (length < 0 || !bytes) length = 0;
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    bytes_.assign(b, b + length);
    count_ = wordAt(4);
    cursor_ = kHeaderSize;
    refused_ = false;

    int reason = 0;
    if (length < kHeaderSize)
        reason = kShortHeader;
    else if (wordAt(0) != length)
        reason = kLengthMismatch;
    else {
        // Walk the records as far as their types are known; an unknown type
        // ends every reader's walk there, so what follows it is never read.
        for (size_t pos = kHeaderSize; pos < bytes_.size() && knownType(bytes_[pos]);) {
            long long size = recordSizeAt(pos);
            if (size < 0) {
                reason = kRecordOverrun;
                break;
            }
            pos += static_cast<size_t>(size);
        }
    }
    if (reason != 0) {
        refused_ = true;
        count_ = 0;
        net::netWarning("Bad event packet refused", reason);
    }
    return reason;
}

int EventPacket::rewind() {
    cursor_ = kHeaderSize;
    return 0;
}

int EventPacket::recordType(int* type) const {
    if (refused_ || bytes_.size() < static_cast<size_t>(kHeaderSize) ||
        bytes_.size() < static_cast<size_t>(static_cast<uint32_t>(wordAt(0))))
        return kTruncated;
    size_t size = bytes_.size();
    size_t at = static_cast<size_t>(cursor_);
    if (at == size) return kEnd;
    if (at > size) return kBeyond;
    int t = bytes_[at];
    // Set before the type is judged, so the caller also learns an unknown type. At or beyond the
    // end it keeps its old value.
    if (type) *type = t;
    if (!knownType(t)) return kOtherType;
    return recordSizeAt(at) < 0 ? kTruncated : kRecord;
}

int EventPacket::next() {
    // An unknown type has no known size, so the cursor stays on it and a further call gives
    // kOtherType again. Over a float record at the start the cursor goes from 8 to 17.
    if (recordType() == kRecord) cursor_ += static_cast<int>(recordSizeAt(static_cast<size_t>(cursor_)));
    return recordType();
}

int EventPacket::readHead(int* id, int ownType) const {
    int type = 0;
    int r = recordType(&type);
    if (r != kRecord && r != kOtherType) return r;
    // An unknown record may have fewer than five bytes left, so the id is taken only when it is
    // whole. It is also set when the type belongs to another reader.
    if (static_cast<size_t>(cursor_) + 5 <= bytes_.size() && id)
        *id = wordAt(static_cast<size_t>(cursor_) + 1);
    return (r == kRecord && type == ownType) ? kRecord : kOtherType;
}

int EventPacket::readObjectState(int* id, float six[6], int* flag) const {
    int r = readHead(id, kObjectState);
    if (r != kRecord) return r;
    size_t at = static_cast<size_t>(cursor_);
    // Goes through int8_t so that the sign does not depend on the platform's char: byte FF gives
    // -1.
    if (flag) *flag = static_cast<int8_t>(bytes_[at + 5]);
    for (int i = 0; i < 6; ++i) {
        uint32_t bits = static_cast<uint32_t>(wordAt(at + 6 + 4 * i));
        std::memcpy(&six[i], &bits, sizeof bits);
    }
    return kRecord;
}

int EventPacket::readFloat(int* id, float* value) const {
    int r = readHead(id, kFloatRecord);
    if (r != kRecord) return r;
    uint32_t bits = static_cast<uint32_t>(wordAt(static_cast<size_t>(cursor_) + 5));
    std::memcpy(value, &bits, sizeof bits);
    return kRecord;
}

int EventPacket::readInt(int* id, int* value) const {
    int r = readHead(id, kIntRecord);
    if (r != kRecord) return r;
    *value = wordAt(static_cast<size_t>(cursor_) + 5);
    return kRecord;
}

int EventPacket::readData(int* id, void* out, int* n, int capacity) const {
    int r = readHead(id, kDataRecord);
    if (r != kRecord) return r;
    int32_t length = wordAt(static_cast<size_t>(cursor_) + 5);
    *n = length;
    // The length is already in *n, so the caller learns the room it needs. It cannot be negative
    // here, as recordSizeAt would have failed the record.
    if (length > capacity) return kTooLong;
    if (length > 0) std::memcpy(out, bytes_.data() + cursor_ + kDataHeaderSize, static_cast<size_t>(length));
    return kRecord;
}

int EventPacket::recordCount() const {
    return wordAt(4);
}
int EventPacket::totalLength() const {
    return wordAt(0);
}

// Changes data and length; kind, player and time keep what they held.
void ByteBuffer::assign(const void* bytes, int n) {
    data.clear();
    if (bytes && n > 0) {
        const uint8_t* b = static_cast<const uint8_t*>(bytes);
        data.assign(b, b + n);
    }
    length = n > 0 ? n : 0;
}

void ByteBuffer::clear() {
    assign(nullptr, 0);
}

void clearByteBuffer(ByteBuffer* buffer) {
    if (buffer) buffer->clear();
}
