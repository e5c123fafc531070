#pragma once

// One function per file format, each writing a whole WorkbookModel.

#include "host/workbook/model.h"

#include <filesystem>

namespace zenta::workbook::detail {

void saveXls(const WorkbookModel& book, const std::filesystem::path& path);
void saveXlsx(const WorkbookModel& book, const std::filesystem::path& path);

} // namespace zenta::workbook::detail
