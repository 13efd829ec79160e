// Writes replication table files ("net.cfg"): one line per replicated node,
// "<id> <kind word> <node name>" and " SEND" on the station that drives it.
#pragma once

#include <string>

namespace testkit {

class NetTableWriter {
public:
    NetTableWriter& line(int id, const std::string& kindWord, const std::string& node, bool send);
    const std::string& text() const { return text_; }
    // Writes the file; false when it cannot be written.
    bool write(const std::string& path) const;

private:
    std::string text_;
};

}  // namespace testkit
