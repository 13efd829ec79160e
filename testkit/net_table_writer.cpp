// The replication table file writer.
#include "testkit/net_table_writer.h"

#include <fstream>

namespace testkit {

// Returns the table itself so that calls can be chained; lines stay in call order.
NetTableWriter& NetTableWriter::line(int id, const std::string& kindWord, const std::string& node,
                                     bool send) {
    text_ += std::to_string(id) + " " + kindWord + " " + node + (send ? " SEND" : "") + "\n";
    return *this;
}

// Replaces an existing file. A path that cannot be opened gives false.
bool NetTableWriter::write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << text_;
    return static_cast<bool>(out);
}

}  // namespace testkit
