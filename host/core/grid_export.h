#pragma once
// Saves any list as the user sees it into an Excel workbook (.xls or .xlsx), for checking.

#include "host/core/row_set.h"
#include "host/core/ui.h"

#include <filesystem>
#include <string>

namespace zenta {

inline constexpr const char* kUnsupportedSpreadsheetExtension =
    "Extensão de arquivo não suportada!";
inline constexpr const char* kGridExportDone = "Exportação do grid concluída.";
inline constexpr const char* kReplaceSpreadsheetQuestion =
    "Arquivo já existe. Deseja substituí-lo?";
// Followed by the file, ": " and the reason.
inline constexpr const char* kSpreadsheetNotWritten = "Não foi possível gravar a planilha ";

// The save dialog with its overwrite question; empty when the user gave up.
std::filesystem::path AskSpreadsheetFileName(Ui& ui);

// Asks for the file, writes the list and tells the user; a wrong extension or a write failure
// is raised for the error form.
void ExportGridToSpreadsheet(const GridView& grid, Ui& ui);

// Writes the list into `file`, its format chosen by the extension (case ignored): visible
// columns in order with their captions, every row in display order, cells with their native
// types. Replaces an existing file. A file that cannot be written is a UserError naming it and
// saying why.
void writeGridWorkbook(const GridView& grid, const std::filesystem::path& file);

} // namespace zenta
