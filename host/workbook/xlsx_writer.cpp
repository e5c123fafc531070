#include "host/workbook/writers.h"

#include <memory>
#include <stdexcept>
#include <xlsxwriter.h>

namespace zenta::workbook::detail {

namespace {

// Frees a workbook that will not be closed: closing is what writes the file, and a
// half-built workbook must not replace the user's existing one.
struct WorkbookDiscard {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

} // namespace

void saveXlsx(const WorkbookModel& book, const std::filesystem::path& path) {
    const std::string file = path.string();
    auto check = [&](lxw_error error) {
        if (error != LXW_NO_ERROR) {
            throw std::runtime_error("Cannot write workbook '" + file +
                                     "': " + lxw_strerror(error));
        }
    };
    std::unique_ptr<lxw_workbook, WorkbookDiscard> workbook(workbook_new(file.c_str()));
    if (!workbook) {
        check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }

    // Formats belong to the workbook and are freed with it.
    std::vector<lxw_format*> formats;
    for (const CellFormat& format : book.formats()) {
        lxw_format* xlsxFormat = workbook_add_format(workbook.get());
        if (!xlsxFormat) {
            check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        }
        if (format.bold) {
            format_set_bold(xlsxFormat);
        }
        if (!format.numberFormat.empty()) {
            format_set_num_format(xlsxFormat, format.numberFormat.c_str());
        }
        formats.push_back(xlsxFormat);
    }

    for (const auto& sheet : book.sheets()) {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), sheet->name().c_str());
        if (!worksheet) {
            // Names were checked when the sheet was added, so this is the library's own limit.
            throw std::runtime_error("Cannot write workbook '" + file + "': sheet '" +
                                     sheet->name() + "' was refused");
        }
        for (const auto& [column, characters] : sheet->columnWidths()) {
            const auto c = static_cast<lxw_col_t>(column);
            check(worksheet_set_column(worksheet, c, c, characters, nullptr));
        }
        for (const auto& [ref, cell] : sheet->cells()) {
            const auto row = static_cast<lxw_row_t>(ref.row);
            const auto column = static_cast<lxw_col_t>(ref.column);
            lxw_format* format = formats.at(cell.format);
            if (const auto* text = std::get_if<std::string>(&cell.value)) {
                check(worksheet_write_string(worksheet, row, column, text->c_str(), format));
            } else if (const auto* number = std::get_if<double>(&cell.value)) {
                check(worksheet_write_number(worksheet, row, column, *number, format));
            } else {
                check(worksheet_write_blank(worksheet, row, column, format));
            }
        }
    }

    // Closing writes the file and frees the workbook whatever the outcome.
    check(workbook_close(workbook.release()));
}

} // namespace zenta::workbook::detail
