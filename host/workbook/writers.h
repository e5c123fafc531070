#pragma once

// One function per file format, each writing a whole WorkbookModel.

#include "host/workbook/model.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zenta::workbook::detail {

void saveXls(const WorkbookModel& book, const std::filesystem::path& path);
void saveXlsx(const WorkbookModel& book, const std::filesystem::path& path);

// Writes the bytes of a whole workbook file, replacing an existing one; WriteError when the
// file cannot be opened, written or flushed to the disk.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace zenta::workbook::detail
