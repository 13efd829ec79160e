/*
 * Fills a message text by walking it once and pairing each conversion with the next number, whose
 * kind must agree. Any mismatch throws away the partly filled result and returns the raw text. The
 * set of warned numbers is shared by all callers and lasts until it is reset.
 */
#include "game/app/checked_message.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "ai/world/message_format.h"
#include "engine/warning_log.h"

namespace {

std::set<int>& warnedNumbers() {
    static std::set<int> numbers;
    return numbers;
}

// The filled text, or false when the text's conversions and the numbers
// differ.
bool fill(const char* text, std::span<const MessageNumber> numbers, std::string& out) {
    size_t used = 0;
    const bool whole = walkMessageText(text, out, [&](const char* p, std::string& o) -> const char* {
        char conversion = 0;
        std::string spec;
        const char* end = parseMessageConversion(p, conversion, spec);
        if (!end || used == numbers.size() || isFloatMessageConversion(conversion) != numbers[used].real)
            return nullptr;
        appendMessageNumber(o, spec, conversion, numbers[used++].value);
        return end;
    });
    // The walk alone cannot notice numbers left over: "%d" given two integers succeeds but uses
    // only one, so the count is checked too.
    return whole && used == numbers.size();
}

}  // namespace

std::string formatCheckedText(const char* text, int number, std::span<const MessageNumber> numbers) {
    if (!text) return {};
    std::string out;
    if (fill(text, numbers, out)) return out;
    if (warnedNumbers().insert(number).second) warning("message text does not fit its numbers", number);
    return text;
}

std::string formatGameMessage(int number, std::initializer_list<MessageNumber> numbers) {
    return formatCheckedText(messageText(number), number, std::span(numbers.begin(), numbers.size()));
}

void resetMessageWarnings() {
    warnedNumbers().clear();
}

long wholeFigure(double value) {
    if (!std::isfinite(value)) return 0;
    constexpr double top = static_cast<double>(std::numeric_limits<int>::max());
    // Clamping comes before the cast, because converting a double outside the range of long is
    // undefined. The lower bound is -2147483647 with a 32-bit int.
    return static_cast<long>(std::trunc(std::clamp(value, -top, top)));
}
