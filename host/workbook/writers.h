#pragma once

// One function per file format, each writing a whole WorkbookModel.

#include "host/workbook/model.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zenta::workbook::detail {

// The BIFF8 "Workbook" stream of an .xls file, before it goes into the compound file.
std::vector<std::uint8_t> xlsWorkbookStream(const WorkbookModel& book);

void saveXls(const WorkbookModel& book, const std::filesystem::path& path);
void saveXlsx(const WorkbookModel& book, const std::filesystem::path& path);

} // namespace zenta::workbook::detail
