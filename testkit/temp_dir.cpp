// A fresh folder per test.
#include "testkit/temp_dir.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/fs.h"

namespace testkit {

TempDir::TempDir(Enter enter) {
    std::string pattern = (std::filesystem::temp_directory_path() / "rovan-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
    // buffer; the string then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    if (enter == Enter::Yes) {
        // Remembered before the switch. A non-empty value also tells the destructor that there is
        // a folder to go back to.
        previous_ = std::filesystem::current_path().string();
        std::filesystem::current_path(path_);
    }
    // Caches of file contents must look again: the names now mean new files.
    platform::noteFileSystemChange();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Step out of the folder before deleting it, so that the process is not left in a removed
    // working folder. The error_code overloads report failures through `ec` instead of throwing
    // out of a destructor.
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
    platform::noteFileSystemChange();
}

std::string TempDir::file(const std::string& name) const {
    return path_ + "/" + name;
}

std::string TempDir::write(const std::string& name, const std::string& contents) const {
    return write(name, contents.data(), contents.size());
}

std::string TempDir::write(const std::string& name, const void* data, size_t size) const {
    std::string p = file(name);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffered bytes, so the file has its contents before the caches are told
    // to look again.
    out.close();
    platform::noteFileSystemChange();
    return p;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testkit
