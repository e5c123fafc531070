#pragma once

// What a workbook holds until save(): both file formats are written from this one model,
// so checks and conversions that must agree between them live here.

#include "host/workbook/workbook.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zenta::workbook::detail {

struct SheetLimits {
    int rows;
    int columns;
};

SheetLimits limitsOf(Format format);

// Index into WorkbookModel::formats(); 0 is the default (General, not bold).
using FormatId = std::uint16_t;

// Numbers and dates both end up as doubles; the format tells Excel which one it sees.
using CellValue = std::variant<std::monostate, std::string, double>;

struct Cell {
    CellValue value;
    FormatId format = 0;
};

struct CellRef {
    int row;
    int column;

    friend auto operator<=>(const CellRef&, const CellRef&) = default;
};

class FormatTable {
public:
    FormatTable();
    FormatId intern(const CellFormat& format);
    const std::vector<CellFormat>& all() const { return m_formats; }

private:
    std::vector<CellFormat> m_formats;
    std::map<CellFormat, FormatId> m_ids;
};

class WorksheetModel final : public Worksheet {
public:
    WorksheetModel(std::string name, SheetLimits limits, FormatTable& formats);

    void setColumnWidth(int column, double characters) override;
    void writeText(int row, int column, std::string_view text, const CellFormat& format) override;
    void writeNumber(int row, int column, double value, const CellFormat& format) override;
    void writeDateTime(int row, int column, std::chrono::local_seconds value,
                       const CellFormat& format) override;
    void writeBlank(int row, int column, const CellFormat& format) override;

    const std::string& name() const { return m_name; }
    // Column -> width in characters, as given by the caller.
    const std::map<int, double>& columnWidths() const { return m_columnWidths; }
    // Row-major order, which is the order both file formats want cells in; a cell written
    // twice holds its last value.
    using Cells = std::deque<std::pair<CellRef, Cell>>;
    const Cells& cells() const;
    // The first and the last column that hold a cell; meaningless while there is none.
    std::pair<int, int> columns() const { return m_columns; }

private:
    void put(int row, int column, CellValue value, const CellFormat& format);
    void checkColumn(int column) const;

    std::string m_name;
    SheetLimits m_limits;
    FormatTable& m_formats;
    std::map<int, double> m_columnWidths;
    // In the order written; put in row-major order, once, when they are read.
    mutable Cells m_cells;
    mutable bool m_inOrder = true;
    std::pair<int, int> m_columns{0, 0};
};

class WorkbookModel final : public Workbook {
public:
    explicit WorkbookModel(Format format);

    Format format() const override { return m_format; }
    Worksheet& addWorksheet(std::string_view name) override;
    void save(const std::filesystem::path& path) const override;

    const std::vector<std::unique_ptr<WorksheetModel>>& sheets() const { return m_sheets; }
    const std::vector<CellFormat>& formats() const { return m_formats.all(); }

private:
    Format m_format;
    FormatTable m_formats;
    std::vector<std::unique_ptr<WorksheetModel>> m_sheets;
};

// Throws std::invalid_argument on malformed UTF-8 (Excel would show garbage or, for .xlsx,
// refuse the whole file).
std::u16string utf8ToUtf16(std::string_view text);
// The number of UTF-16 units of the text, checked the same way, without converting it.
std::size_t utf16Length(std::string_view text);

// Days since 1899-12-30 plus the fraction of the day, the 1900 date system Excel uses.
double excelSerialDate(std::chrono::local_seconds value);

// Excel stores a column width in 1/256 of a character including the cell padding, and
// rounds it to whole pixels of the default font (7 px digit, 5 px padding).
std::uint16_t columnWidthUnits(double characters);

} // namespace zenta::workbook::detail
