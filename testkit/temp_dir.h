// A fresh folder per test, removed afterwards. The game opens its files by
// names relative to the working folder (".\\truck.ini"), so `TempDir` can
// also make itself the working folder for its lifetime. Its changes (a new
// working folder, files written) are noted to the platform's file caches.
#pragma once

#include <string>

namespace testkit {

class TempDir {
public:
    enum class Enter { No, Yes };
    explicit TempDir(Enter enter = Enter::No);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    // Writes a file below the folder (parents created); returns its path.
    std::string write(const std::string& name, const std::string& contents) const;
    std::string write(const std::string& name, const void* data, size_t size) const;
    // Reads a file below the folder; empty when missing.
    std::string read(const std::string& name) const;

private:
    std::string path_;
    std::string previous_;
};

}  // namespace testkit
