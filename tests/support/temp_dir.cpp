/*
 * Supplies temporary folders and turns files or workbooks into strings that tests can compare. A
 * TempDir owns its folder from constructor to destructor, so paths taken from it must not outlive
 * it.
 */
#include "tests/support/temp_dir.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

namespace zenta::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zenta-test-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so the real folder name can be read
    // from it afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string dumpWorkbook(const std::filesystem::path& file) {
    // Debian's python3, which has the readers, even when another one comes first on PATH.
    const std::string command = "/usr/bin/python3 '" ZENTA_SOURCE_DIR
                                "/tests/workbook/dump_workbook.py' '" +
                                file.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    // Error output was merged into the pipe, so a failing reader's message is returned as text.
    return out;
}

} // namespace zenta::test
