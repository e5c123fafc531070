#pragma once
// A temporary folder removed with everything in it when the test ends.

#include <filesystem>

namespace zenta::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& leaf) const {
        return m_path / leaf;
    }

private:
    std::filesystem::path m_path;
};

// Reads a whole file as bytes.
std::string readFile(const std::filesystem::path& file);

// What an independent reader (xlrd, openpyxl) finds in a workbook, one fact per line.
std::string dumpWorkbook(const std::filesystem::path& file);

} // namespace zenta::test
