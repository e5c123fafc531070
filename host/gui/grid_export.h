#pragma once
// Saves a list as the user sees it into an .xls or .xlsx workbook.

#include "host/core/row_set.h"
#include "host/core/ui.h"

namespace zenta {

void ExportGridToSpreadsheet(const GridView& grid, Ui& ui);

} // namespace zenta
