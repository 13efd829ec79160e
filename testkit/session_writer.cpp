// Session messages: one kind byte, then little-endian fields; names as a
// length byte and their bytes.
#include "testkit/session_writer.h"

#include <algorithm>

#include "platform/byte_writer.h"

namespace testkit::session {
namespace {

// Each message function fills a fresh writer in the order a reader takes the fields back, kind
// byte first, and returns the finished bytes, so calls share no state. Messages that carry just an
// id go through one helper, and all names go through another that bounds their length. `Script`
// works one level up: its constructor stores the side byte, then each step appends a record that
// wraps such a message with its own length.
enum Kind : uint8_t {
    kHello = 1,
    kWelcome = 2,
    kCreateRequest = 3,
    kCreated = 4,
    kDestroyRequest = 5,
    kDestroyed = 6,
    kGroupAddRequest = 7,
    kData = 8,
};

// The length has one byte, so longer text is cut and the count always matches the bytes that
// follow: a name of 300 bytes is written as 255 and its first 255 bytes.
void name(platform::ByteWriter& w, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), 255);
    w.u8(static_cast<uint8_t>(n));
    w.bytes(text.data(), n);
}

// A message that names one player or group.
Bytes idMessage(Kind kind, uint32_t id) {
    platform::ByteWriter w;
    w.u8(kind);
    w.u32(id);
    return w.data();
}

}  // namespace

Bytes hello(const Guid& application, bool query) {
    platform::ByteWriter w;
    w.u8(kHello);
    w.bytes(application.data(), application.size());
    w.u8(query ? 1 : 0);
    return w.data();
}

Bytes createRequest(uint32_t token, bool group, const std::string& text) {
    platform::ByteWriter w;
    w.u8(kCreateRequest);
    w.u32(token);
    w.u8(group ? 1 : 0);
    name(w, text);
    return w.data();
}

Bytes destroyRequest(uint32_t id) {
    return idMessage(kDestroyRequest, id);
}

Bytes groupAddRequest(uint32_t group, uint32_t player) {
    platform::ByteWriter w;
    w.u8(kGroupAddRequest);
    w.u32(group);
    w.u32(player);
    return w.data();
}

Bytes data(uint32_t from, uint32_t to, const Bytes& payload) {
    platform::ByteWriter w;
    w.u8(kData);
    w.u32(from);
    w.u32(to);
    w.bytes(payload.data(), payload.size());
    return w.data();
}

Bytes welcome(uint8_t status, const Guid& application, uint16_t maxPlayers, uint16_t players,
              const std::string& sessionName, const std::vector<RosterEntry>& roster) {
    platform::ByteWriter w;
    w.u8(kWelcome);
    w.u8(status);
    w.bytes(application.data(), application.size());
    w.u16(maxPlayers);
    w.u16(players);
    name(w, sessionName);
    // Any other status ends the message after the session name: not even a zero count is written,
    // and `roster` is ignored.
    if (status == 0) {
        // The count comes from the list itself, not from `players`, so a caller may let the two
        // differ.
        w.u32(static_cast<uint32_t>(roster.size()));
        for (const RosterEntry& e : roster) {
            w.u32(e.id);
            w.u8(e.group ? 1 : 0);
            w.u8(e.host ? 1 : 0);
            name(w, e.name);
        }
    }
    return w.data();
}

Bytes created(uint32_t id, bool group, uint32_t token, const std::string& text, bool host) {
    platform::ByteWriter w;
    w.u8(kCreated);
    w.u32(id);
    w.u8(group ? 1 : 0);
    w.u32(token);
    w.u8(host ? 1 : 0);
    name(w, text);
    return w.data();
}

Bytes destroyed(uint32_t id) {
    return idMessage(kDestroyed, id);
}

Script& Script::step(Step what, uint8_t link, const Bytes& message) {
    // The record's length field has two bytes, so a longer message is cut to 65535 bytes; cutting
    // before the length is written keeps length and content in agreement.
    const size_t n = std::min<size_t>(message.size(), 0xffff);
    bytes_.push_back(what);
    bytes_.push_back(link);
    // Low byte first: a message of 300 bytes (0x012C) gives 0x2C, then 0x01. An empty message
    // still gets its two zero length bytes.
    bytes_.push_back(static_cast<uint8_t>(n));
    bytes_.push_back(static_cast<uint8_t>(n >> 8));
    bytes_.insert(bytes_.end(), message.begin(), message.begin() + static_cast<std::ptrdiff_t>(n));
    return *this;
}

}  // namespace testkit::session
