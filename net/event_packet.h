// The event packet that stations exchange and recordings store: an 8-byte
// header (total length, record count) and typed records, each addressed to
// a replicated object by id, built record by record and read back with a
// cursor. Also the record in which the gate hands over one received message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class EventPacket {
public:
    static constexpr int kHeaderSize = 8;

    // Record type bytes.
    static constexpr int kObjectState = 7;
    static constexpr int kFloatRecord = 42;
    static constexpr int kIntRecord = 45;
    static constexpr int kDataRecord = 120;
    static constexpr int kObjectStateSize = 30;
    static constexpr int kValueRecordSize = 9;
    static constexpr int kDataHeaderSize = 9;

    // Results of recordType and the readers.
    static constexpr int kRecord = 0;     // a known record at the cursor
    static constexpr int kEnd = 1;        // the cursor is at the end
    static constexpr int kOtherType = 3;  // an unknown type, or not the reader's type
    static constexpr int kBeyond = 4;     // the cursor lies beyond the end
    static constexpr int kTruncated = 5;  // the bytes end before the packet or its record does
    static constexpr int kTooLong = 6;    // readData: the record does not fit the caller's room

    // Why assign refused a block (also the number of its warning).
    static constexpr int kShortHeader = 1;
    static constexpr int kLengthMismatch = 2;
    static constexpr int kRecordOverrun = 3;

    EventPacket();

    void addObjectState(int id, const float six[6], char flag);
    void addFloat(int id, double value);
    void addInt(int id, int value);
    // Returns the new record count, or -1 (nothing added) for a negative
    // length, missing bytes or a packet that would pass 2 GB.
    int addData(int id, const void* bytes, int n);
    void reset();
    // Appends a copy of the record at the other packet's cursor; false (and
    // nothing added) when no whole known record stands there.
    bool addRecordFrom(const EventPacket& other);
    bool refused() const { return refused_; }

    // Takes a copy of a received block. A block that is not a whole packet
    // (shorter than the header, a total length other than its size, a record
    // that overruns it or has a negative length) is refused with a warning:
    // every position then reads as truncated, so nothing of it is applied.
    // Returns 0 or the reason of the refusal.
    int assign(const void* bytes, int length);
    int rewind();

    int recordType(int* type = nullptr) const;
    int next();
    int readObjectState(int* id, float six[6], int* flag) const;
    int readFloat(int* id, float* value) const;
    int readInt(int* id, int* value) const;
    // Copies the data into `out`, which has room for `capacity` bytes; *n is
    // the record's length either way. A longer record gives kTooLong and
    // copies nothing.
    int readData(int* id, void* out, int* n, int capacity) const;

    int recordCount() const;
    int totalLength() const;
    const uint8_t* bytes() const { return bytes_.data(); }
    int size() const { return static_cast<int>(bytes_.size()); }
    int cursor() const { return cursor_; }

private:
    int32_t wordAt(size_t offset) const;
    void appendWord(uint32_t v);
    void finishRecord();
    // The size of the known record starting at `offset`, or -1 when it
    // does not fit inside the bytes.
    long long recordSizeAt(size_t offset) const;
    int readHead(int* id, int ownType) const;

    std::vector<uint8_t> bytes_;
    int count_ = 0;
    int cursor_ = kHeaderSize;
    bool refused_ = false;
};

// One message taken from the gate.
struct ByteBuffer {
    static constexpr int kPlayerCreated = 1;
    static constexpr int kPlayerDestroyed = 2;
    static constexpr int kMessage = 4;

    int kind = 0;
    std::vector<uint8_t> data;
    int length = 0;
    int player = 0;
    double time = 0;

    void assign(const void* bytes, int length);
    void clear();
};

void clearByteBuffer(ByteBuffer* buffer);
