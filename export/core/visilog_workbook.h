#pragma once
// The Visilog order and customer workbooks.

#include "export/core/export_environment.h"
#include "export/core/records.h"
#include "host/workbook/workbook.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenta {

// Makes the spreadsheet writer; throws when none can be had (the host's spreadsheet
// application used to be started here).
using WorkbookFactory = std::function<std::unique_ptr<workbook::Workbook>()>;
WorkbookFactory defaultWorkbookFactory(); // Excel 97-2003 workbooks, as ".xls" promises

// Writes the workbook into the export folder and returns its bare name, or nothing when the
// user declined to overwrite an existing file. A writer that cannot be made, or a file that
// cannot be saved, is told to the user and ends the run (SilentCancel): a workbook that does
// not exist must not be recorded as sent.
std::optional<std::string> geraPlanilhaVisilog(ExportEnvironment& env, std::string_view folder,
                                               const std::vector<TPedidoRastreador>& orders,
                                               const WorkbookFactory& factory);
std::optional<std::string> geraPlanilhaVisilog(ExportEnvironment& env, std::string_view folder,
                                               const std::vector<TClienteRastreador>& customers,
                                               const WorkbookFactory& factory);

// The number format of the delivery-date cells.
inline constexpr const char* kFormatoDataVisilog = "dd/mm/aaaa";

} // namespace zenta
