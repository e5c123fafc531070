#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace zenta::workbook {

enum class Format { Xls, Xlsx };

// ".xls" / ".xlsx" in any letter case; anything else is not a workbook we write.
std::optional<Format> formatFromExtension(const std::filesystem::path& path);

struct CellFormat {
    bool bold = false;
    // Excel number format code such as "dd/mm/yyyy" or "#,##0.00"; empty means General.
    // Excel takes at most 255 characters.
    std::string numberFormat{};

    friend auto operator<=>(const CellFormat&, const CellFormat&) = default;
};

// Rows and columns are 0-based. Writing to a cell that already holds a value replaces it.
// Arguments the chosen format cannot represent (row past the sheet's limit, invalid UTF-8,
// text longer than 32767 characters, ...) throw at the call, not later in save(), so the
// caller sees which cell is at fault.
class Worksheet {
public:
    virtual ~Worksheet() = default;

    // Width as shown in Excel's "Column Width" dialog (characters of the default font).
    virtual void setColumnWidth(int column, double characters) = 0;

    // UTF-8 text. Empty text leaves a blank cell, as Excel would.
    virtual void writeText(int row, int column, std::string_view text,
                           const CellFormat& format = {}) = 0;
    virtual void writeNumber(int row, int column, double value, const CellFormat& format = {}) = 0;
    // Naive wall-clock time, stored as an Excel serial date; format.numberFormat must be a
    // date/time code (e.g. "dd/mm/yyyy hh:mm:ss"), otherwise Excel shows a bare number.
    // Dates outside 1900-03-01..9999-12-31 throw: Excel cannot show later ones, and its
    // serial numbers for earlier ones disagree with every other reader by a day.
    virtual void writeDateTime(int row, int column, std::chrono::local_seconds value,
                               const CellFormat& format) = 0;
    // A cell without a value (a NULL from the database), keeping its formatting.
    virtual void writeBlank(int row, int column, const CellFormat& format = {}) = 0;

    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

protected:
    Worksheet() = default;
};

// A workbook file that could not be written: the file and the system's reason, so that a
// caller can word it for its user.
class WriteError : public std::runtime_error {
public:
    WriteError(const std::filesystem::path& path, std::error_code reason,
               const std::string& detail = {});
    const std::filesystem::path& path() const { return m_path; }
    const std::error_code& reason() const { return m_reason; }
    // Where it failed when not at the file itself (the temporary folder, the library's words).
    const std::string& detail() const { return m_detail; }

private:
    std::filesystem::path m_path;
    std::error_code m_reason;
    std::string m_detail;
};

class Workbook {
public:
    virtual ~Workbook() = default;

    virtual Format format() const = 0;

    // Sheet names follow Excel's rules (1..31 characters, none of []:*?/\, not starting or
    // ending with an apostrophe, unique ignoring case); a bad name throws
    // std::invalid_argument. The reference stays valid for the workbook's lifetime.
    virtual Worksheet& addWorksheet(std::string_view name) = 0;

    // Writes the whole file, replacing an existing one. Throws WriteError naming the path and
    // the reason when the file cannot be written, and std::logic_error when there is no sheet.
    // Nothing is printed on the way.
    virtual void save(const std::filesystem::path& path) const = 0;

    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

protected:
    Workbook() = default;
};

std::unique_ptr<Workbook> createWorkbook(Format format);

} // namespace zenta::workbook
