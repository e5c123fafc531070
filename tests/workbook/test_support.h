#pragma once

#include "host/workbook/workbook.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zenta::workbook {
// Names the format in failure messages instead of dumping its bytes.
void PrintTo(Format format, std::ostream* out);
} // namespace zenta::workbook

namespace zenta::workbook::testing {

// A folder of its own for each test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    const std::filesystem::path& folder() const { return m_folder.path(); }

private:
    zenta::test::TempDir m_folder;
};

std::string extensionOf(Format format);
std::string nameOf(Format format);

// The interpreter that can import the reader for `format` (xlrd for .xls, openpyxl for
// .xlsx), or nothing when neither python3 on PATH nor /usr/bin/python3 has it.
std::optional<std::string> pythonWithReader(Format format);
// Why a test that needs that reader is skipped.
std::string missingReader(Format format);

struct Dump {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs dump_workbook.py on `file` with `python`.
Dump dumpWorkbook(const std::string& python, const std::filesystem::path& file);

// Compares a dump with the expected lines, reporting the first line that differs rather than
// printing thousands of lines.
::testing::AssertionResult sameLines(const std::vector<std::string>& actual,
                                     const std::vector<std::string>& expected);

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file);

} // namespace zenta::workbook::testing
