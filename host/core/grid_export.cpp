/*
 * Turns the displayed grid into a workbook built in memory and written to disk by one save at the
 * end. The path comes from the save dialog, an empty one meaning that the user gave up, and its
 * extension picks the format before any cell is read. Formats are chosen cell by cell from the
 * value's kind, with the column settings used for widths and dates. A bad extension or a failed
 * save leaves as a UserError, so the closing message appears only after a completed save.
 */
#include "host/core/grid_export.h"

#include "host/workbook/workbook.h"

#include <algorithm>
#include <cerrno>

namespace zenta {

namespace {

const char* const kSheetName = "Plan1";

// A date column keeps its display format when it has one; otherwise the time shows only
// when there is one.
std::string dateFormat(const ColumnInfo& column, const DateTime& value) {
    std::string format = column.displayFormat;
    // Only a lower-case "yy" marks a date format; an empty or numeric format falls to the default.
    // That default depends on the value, so one column can mix both: midnight on 5 March 2024
    // shows as 05/03/2024, half past two that day as 05/03/2024 14:30:00.
    const bool looksLikeDate = format.find("yy") != std::string::npos;
    if (!looksLikeDate)
        format = value == value.date() ? "dd/mm/yyyy" : "dd/mm/yyyy hh:mm:ss";
    return format;
}

double columnWidth(const ColumnInfo& column) {
    // Excel accepts no column wider than 255 characters.
    if (column.width > 0)
        return std::min(column.width, 255);
    // Without a set width the caption decides, counted in bytes: 4 give 6, raised to 8.43; 20 give
    // 22; 70 give 72, cut to 60.
    const double caption = static_cast<double>(column.caption.size());
    return std::clamp(caption + 2, 8.43, 60.0);
}

// Why a file could not be written, in the user's words.
std::string writeFailureReason(const std::error_code& reason) {
    // The errno constants below have meaning only in these two categories; another category may
    // use the same number for something else.
    if (reason.category() == std::generic_category() ||
        reason.category() == std::system_category()) {
        switch (reason.value()) {
        case ENOSPC:
        case EDQUOT:
            return "não há espaço livre no disco";
        case EISDIR:
            return "o nome é de uma pasta";
        case ENAMETOOLONG:
            return "o nome do arquivo é longo demais";
        case EACCES:
        case EPERM:
            return "sem permissão de escrita";
        case EROFS:
            return "o disco é somente leitura";
        case ENOENT:
        case ENOTDIR:
            return "a pasta não existe";
        case ETXTBSY:
        case EBUSY:
            return "o arquivo está em uso";
        case EFBIG:
            return "o arquivo passa do tamanho permitido";
        default:
            break;
        }
    }
    return reason.message();
}

} // namespace

std::filesystem::path AskSpreadsheetFileName(Ui& ui) {
    FileDialogRequest request;
    request.title = "Exportar dados do grid";
    request.filters = {{"Excel XLSX (*.xlsx)", "*.XLSX"}, {"Excel XLS (*.xls)", "*.XLS"}};
    request.defaultExtension = "xlsx";
    const auto chosen = ui.chooseFileToSave(request);
    if (!chosen || chosen->empty())
        return {};
    // With the error code, a check that fails counts as "no such file" instead of throwing: no
    // question is asked, and the trouble shows up when the workbook is saved.
    std::error_code ec;
    if (std::filesystem::exists(*chosen, ec) && !ui.confirm(kReplaceSpreadsheetQuestion))
        return {};
    return *chosen;
}

void writeGridWorkbook(const GridView& grid, const std::filesystem::path& file) {
    const auto format = workbook::formatFromExtension(file);
    if (!format)
        throw UserError(kUnsupportedSpreadsheetExtension);

    auto book = workbook::createWorkbook(*format);
    workbook::Worksheet& sheet = book->addWorksheet(kSheetName);
    const std::vector<ColumnInfo> columns = grid.visibleColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c);
        sheet.setColumnWidth(column, columnWidth(columns[c]));
        sheet.writeText(0, column, columns[c].caption, {.bold = true});
    }
    for (int r = 0; r < grid.displayRowCount(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Value value = grid.displayValue(r, columns[c]);
            // Row 0 holds the captions, so displayed row 0 goes to sheet row 1.
            const int row = r + 1;
            const int column = static_cast<int>(c);
            switch (value.kind()) {
            // A null leaves its cell unwritten, rather than holding a zero or an empty text.
            case Value::Kind::Null:
                break;
            case Value::Kind::Integer:
            case Value::Kind::Float:
            case Value::Kind::Boolean:
                sheet.writeNumber(row, column, value.toDouble());
                break;
            case Value::Kind::Timestamp: {
                // The dereference relies on the kind having just been found to be Timestamp.
                const DateTime date = *value.toDateTime();
                sheet.writeDateTime(row, column, date.seconds(),
                                    {.bold = false, .numberFormat = dateFormat(columns[c], date)});
                break;
            }
            default:
                sheet.writeText(row, column, value.toString());
                break;
            }
        }
    }
    try {
        book->save(file);
    } catch (const workbook::WriteError& failure) {
        const std::string where = failure.detail().empty() ? "" : " (" + failure.detail() + ")";
        throw UserError(kSpreadsheetNotWritten + file.string() + ": " +
                        writeFailureReason(failure.reason()) + where);
    }
}

void ExportGridToSpreadsheet(const GridView& grid, Ui& ui) {
    const std::filesystem::path file = AskSpreadsheetFileName(ui);
    if (file.empty())
        return;
    writeGridWorkbook(grid, file);
    ui.information(kGridExportDone);
}

} // namespace zenta
