// Ports: the byte sources and sinks of the interpreter. A FilePort opens a
// file by name; a StreamPort wraps a stream that is already open. A file
// that begins with the tag "SDTE" is scrambled: a file port reading it drops
// the tag and descrambles the rest with the subtractive generator's key
// stream, so readers never see the difference.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scheme/scheme_ref.h"
#include "scheme/subtractive_random.h"

// The tag that marks a scrambled data file.
constexpr char kScrambledTag[4] = {'S', 'D', 'T', 'E'};
// Files are read in blocks of this many bytes.
constexpr std::size_t kPortBlockSize = 4096;

enum SchemePortMode { kPortRead = 1, kPortWrite = 2 };

class SchemePort : public SchemeCollectable {
public:
    static constexpr const char* kTypeName = "Port";

    ~SchemePort() override;
    int typeId() const override { return kTypePort; }
    const char* typeName() const override { return kTypeName; }

    // Closes the stream if one is open and forgets it; any number of times.
    virtual void close();
    // The next byte as 0..255, or -1 at the end of input (for as long as
    // it is asked, and on a port without an open stream).
    virtual int readChar();
    virtual int peekChar();
    // Appends to `codes` the bytes readChar would give up to and including
    // the next newline, or up to -1 at the end of input; the same bytes go
    // to `text` (without the -1).
    void readLine(std::vector<int>& codes, std::string& text);
    // Writes one byte; the stream's result (-1 on failure or without stream).
    virtual int writeChar(int c);
    virtual int charReady() { return -1; }
    virtual int atEnd() { return (status_ & kStatusEnd) != 0; }
    // Non-zero when opening the file failed.
    virtual int openFailed() { return static_cast<int>(error_); }

    bool scrambled() const { return scrambled_; }
    // True once a byte could not be written or closing the stream failed
    // (a full disk): a writer that must know its file is whole asks this
    // after `close`.
    bool writeFailed() const { return (status_ & kStatusWriteFailed) != 0; }

protected:
    static constexpr uint32_t kStatusOwnsStream = 1;
    static constexpr uint32_t kStatusEnd = 2;
    static constexpr uint32_t kStatusWriteFailed = 4;

    SchemePort() = default;
    // Fills the empty input queue; `peeking` tells which operation asked.
    virtual void refill(bool peeking) = 0;
    uint8_t nextKeyByte() { return static_cast<uint8_t>(generator_(256)); }

    std::FILE* stream_ = nullptr;
    uint32_t status_ = 0;
    uint32_t error_ = 0;
    std::vector<uint8_t> queue_;
    std::size_t queueHead_ = 0;
    bool scrambled_ = false;
    SubtractiveRandom generator_;
};

class FilePort : public SchemePort {
public:
    // Opens `name` for reading (mode 1) or writing (mode 2). A failed open
    // leaves bit 0 of the error word set.
    FilePort(const char* name, int mode);

private:
    void refill(bool peeking) override;
    void checkTag();
};

class StreamPort : public SchemePort {
public:
    // Wraps an open stream, which the port never closes on destruction.
    StreamPort(std::FILE* stream, int mode);

private:
    void refill(bool peeking) override;
};

class SchemePortPtr : public SchemeHeapPtr<SchemePort, kTypePort> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

// Where file ports may open files for writing. A program that runs Scheme
// it was given (the patch installer runs a patch's start-up file) confines
// it: the check gets each name a file port is about to open for writing, as
// given, and a false answer makes the open fail as if the file could not be
// made. No check (the default) allows every name. Set while no port is
// being opened; returns the check it replaces.
using FileWriteCheck = bool (*)(const char* name);
FileWriteCheck setFileWriteCheck(FileWriteCheck check);

// The port is made even when the file cannot be opened; callers test
// `SchemePort::openFailed`.
SchemePortPtr makeFilePort(const char* name, int mode);
SchemePortPtr makeStreamPort(std::FILE* stream, int mode);

// Write through the port held in `port` (message 0 or 4, severity 1, for a
// null or immediate reference).
void writeCharToPort(int c, SchemeRef port);
void writeStringToPort(const char* text, SchemeRef port);
