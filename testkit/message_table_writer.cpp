// The message table writer.
#include "testkit/message_table_writer.h"

#include <cstdio>

namespace testkit {

namespace {

bool plain(unsigned char c) {
    return c >= 32 && c < 128 && c != '"' && c != '\\';
}

}  // namespace

std::string messageTable(const std::map<int, std::string>& entries) {
    std::string out;
    // With no entries this is -1, so the loop never runs and the text is empty.
    const int last = entries.empty() ? -1 : entries.rbegin()->first;
    for (int i = 0; i <= last; ++i) {
        out += '"';
        const auto found = entries.find(i);
        if (found != entries.end()) {
            // Taken as unsigned so that a high byte is not sign-extended in the octal form: 200
            // becomes \310.
            for (unsigned char c : found->second) {
                if (plain(c)) {
                    out += static_cast<char>(c);
                } else {
                    // A backslash, three digits and the terminator.
                    char code[5];
                    std::snprintf(code, sizeof code, "\\%03o", c);
                    out += code;
                }
            }
        }
        out += "\"\n";
    }
    return out;
}

}  // namespace testkit
