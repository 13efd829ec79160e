// File and stream ports, with the scrambled-file tag and key stream.
#include "scheme/scheme_port.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include "platform/fs.h"
#include "scheme/scheme_messages.h"
#include "scheme/scramble_settings.h"

// Moves bytes between the interpreter and C streams. Reading goes through a queue: when it runs
// empty, the virtual refill loads the next block of a file or the next line of a stream, so the
// reading methods are shared by both kinds of port. Writing goes straight to the stream, a byte at
// a time. In a scrambled file each byte after the tag takes one key byte in order, so reader and
// writer must start from the same seed and skip none.
SchemePort::~SchemePort() {
    if (stream_ && (status_ & kStatusOwnsStream)) std::fclose(stream_);
}

// This closes a wrapped stream too, unlike the destructor. Clearing the pointer keeps the
// destructor from closing it a second time.
void SchemePort::close() {
    if (stream_ && std::fclose(stream_) != 0) status_ |= kStatusWriteFailed;
    stream_ = nullptr;
}

int SchemePort::readChar() {
    if (queueHead_ >= queue_.size()) refill(false);
    if (queueHead_ >= queue_.size()) return -1;
    return queue_[queueHead_++];
}

void SchemePort::readLine(std::vector<int>& codes, std::string& text) {
    for (;;) {
        if (queueHead_ >= queue_.size()) refill(false);
        if (queueHead_ >= queue_.size()) {
            codes.push_back(-1);
            return;
        }
        const uint8_t* begin = queue_.data() + queueHead_;
        const uint8_t* end = queue_.data() + queue_.size();
        const auto* newline =
            static_cast<const uint8_t*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        // The newline belongs to the line: "ab\ncd" gives 97, 98, 10 and leaves the head at 3.
        // Without a newline the rest of the queue is taken and the loop refills, so a line may
        // span blocks.
        const uint8_t* stop = newline ? newline + 1 : end;
        codes.insert(codes.end(), begin, stop);
        text.append(begin, stop);
        queueHead_ += static_cast<std::size_t>(stop - begin);
        if (newline) return;
    }
}

int SchemePort::peekChar() {
    if (queueHead_ >= queue_.size()) refill(true);
    if (queueHead_ >= queue_.size()) return -1;
    return queue_[queueHead_];
}

int SchemePort::writeChar(int c) {
    if (!stream_) return -1;
    uint8_t byte = static_cast<uint8_t>(c);
    if (scrambled_) byte ^= nextKeyByte();
    int result = std::putc(byte, stream_);
    if (result == EOF) status_ |= kStatusWriteFailed;
    return result;
}

namespace {

std::atomic<FileWriteCheck> fileWriteCheck{nullptr};

}  // namespace

FileWriteCheck setFileWriteCheck(FileWriteCheck check) {
    return fileWriteCheck.exchange(check);
}

FilePort::FilePort(const char* name, int mode) {
    status_ = kStatusOwnsStream;
    generator_.initialize(scrambleSeed());
    const char* how = nullptr;
    if (mode & kPortWrite) how = "wb";
    // Read is tested last, so a mode with both bits set opens the file for reading and the write
    // check is not asked.
    if (mode & kPortRead) how = "rb";
    if (how == std::string_view("wb") && name) {
        const FileWriteCheck check = fileWriteCheck.load();
        if (check && !check(name)) how = nullptr;
    }
    if (how && name) stream_ = platform::openFile(name, how);
    if (!stream_) {
        error_ |= 1;
        return;
    }
    if (mode & kPortRead) {
        checkTag();
    } else if (scrambleOnWrite()) {
        if (std::fwrite(kScrambledTag, 1, sizeof kScrambledTag, stream_) != sizeof kScrambledTag)
            status_ |= kStatusWriteFailed;
        scrambled_ = true;
        // The key stream starts afresh after the tag, which is written plain, as checkTag does
        // when reading.
        generator_.initialize(scrambleSeed());
    }
}

void FilePort::checkTag() {
    uint8_t head[sizeof kScrambledTag];
    std::size_t n = std::fread(head, 1, sizeof head, stream_);
    if (n == 0) {
        status_ |= kStatusEnd;
        return;
    }
    if (n == sizeof head && std::memcmp(head, kScrambledTag, sizeof head) == 0) {
        scrambled_ = true;
        generator_.initialize(scrambleSeed());
        return;
    }
    // These bytes are already gone from the stream, so an untagged file gets them back as its
    // first input. A file of 2 bytes is queued whole.
    queue_.assign(head, head + n);
    queueHead_ = 0;
}

void FilePort::refill(bool) {
    queue_.clear();
    queueHead_ = 0;
    if (!stream_) return;
    queue_.resize(kPortBlockSize);
    std::size_t n = std::fread(queue_.data(), 1, kPortBlockSize, stream_);
    // Cut to the bytes really read before descrambling, so that no key byte is spent on unread
    // space.
    queue_.resize(n);
    if (scrambled_) {
        for (uint8_t& b : queue_) b ^= nextKeyByte();
    }
    if (n == 0) status_ |= kStatusEnd;
}

StreamPort::StreamPort(std::FILE* stream, int) {
    stream_ = stream;
}

void StreamPort::refill(bool peeking) {
    queue_.clear();
    queueHead_ = 0;
    if (!stream_) return;
    // Byte by byte rather than through a C string, so that a zero byte in
    // the input neither hides the rest of its line nor passes for the end.
    for (int c; queue_.size() + 1 < kPortBlockSize && (c = std::getc(stream_)) != EOF;) {
        // At most 4095 bytes are taken at a time, so a longer line arrives in pieces. Stopping at
        // the newline avoids waiting for input beyond the current line.
        queue_.push_back(static_cast<uint8_t>(c));
        if (c == '\n') break;
    }
    if (queue_.empty() && peeking) status_ |= kStatusEnd;
}

SchemePortPtr makeFilePort(const char* name, int mode) {
    return SchemePortPtr(SchemeRef(new FilePort(name, mode)));
}

SchemePortPtr makeStreamPort(std::FILE* stream, int mode) {
    return SchemePortPtr(SchemeRef(new StreamPort(stream, mode)));
}

namespace {

SchemePort* portOf(const SchemeRef& port) {
    SchemeCollectable* object = checkedDeref(port);
    if (object->typeId() != kTypePort) reportIllegalConversion(object->typeName(), SchemePort::kTypeName);
    return static_cast<SchemePort*>(object);
}

}  // namespace

void writeCharToPort(int c, SchemeRef port) {
    portOf(port)->writeChar(c);
}

void writeStringToPort(const char* text, SchemeRef port) {
    SchemePort* target = portOf(port);
    // The cast keeps bytes from 128 up positive where char is signed. Results are dropped here,
    // but a failed write stays visible through writeFailed.
    for (const char* p = text; *p; ++p) target->writeChar(static_cast<unsigned char>(*p));
}
