#pragma once
// A fresh folder under the system's temporary folder ($TMPDIR, else /tmp), removed with everything in it at
// the end of the scope. Shared by the test programs and the fuzz targets (which compile temp_dir.cpp in).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumbra::test {

class TempDir {
public:
    // prefix: the start of the folder's name; a unique ending is added. A folder that cannot be made ends
    // the program with status 1 and a line on stderr saying where and why: nothing can run without it.
    explicit TempDir(const std::string& prefix = "lumbra32-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes bytes (or text) to a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string WriteText(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

}  // namespace lumbra::test
