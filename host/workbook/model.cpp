#include "host/workbook/model.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>

namespace zenta::workbook::detail {

namespace {

// Excel refuses longer cell text; counted in UTF-16 units, its own notion of a character.
constexpr std::size_t kMaxTextLength = 32767;
constexpr std::size_t kMaxSheetNameLength = 31;
constexpr std::size_t kMaxNumberFormatLength = 255;
constexpr double kMaxColumnWidth = 255.0;

std::string cellName(int row, int column) {
    return "(row " + std::to_string(row) + ", column " + std::to_string(column) + ")";
}

// Excel compares sheet names without case. Folding ASCII and Latin-1 covers the names
// this product writes; other scripts fall back to an exact comparison.
std::u16string foldCase(std::u16string name) {
    for (char16_t& c : name) {
        const bool asciiUpper = c >= u'A' && c <= u'Z';
        const bool latinUpper = c >= 0xC0 && c <= 0xDE && c != 0xD7;
        if (asciiUpper || latinUpper) {
            c = static_cast<char16_t>(c + 0x20);
        }
    }
    return name;
}

void checkSheetName(const std::u16string& name, std::string_view utf8Name) {
    auto reject = [&](const char* why) {
        throw std::invalid_argument("Invalid worksheet name '" + std::string(utf8Name) +
                                    "': " + why);
    };
    if (name.empty()) {
        reject("it is empty");
    }
    if (name.size() > kMaxSheetNameLength) {
        reject("it is longer than 31 characters");
    }
    if (name.find_first_of(u"[]:*?/\\") != std::u16string::npos) {
        reject("it contains one of []:*?/\\");
    }
    if (name.front() == u'\'' || name.back() == u'\'') {
        reject("it starts or ends with an apostrophe");
    }
}

} // namespace

SheetLimits limitsOf(Format format) {
    switch (format) {
    case Format::Xls:
        return {65536, 256};
    case Format::Xlsx:
        return {1048576, 16384};
    }
    throw std::invalid_argument("Unknown workbook format");
}

FormatTable::FormatTable() : m_formats{CellFormat{}}, m_ids{{CellFormat{}, 0}} {}

FormatId FormatTable::intern(const CellFormat& format) {
    // Every cell asks: the formats already known are found without a copy.
    if (format.numberFormat != "General") {
        if (const auto found = m_ids.find(format); found != m_ids.end()) {
            return found->second;
        }
    }
    CellFormat key = format;
    // "General" is what an empty code means; one spelling keeps one style per look.
    if (key.numberFormat == "General") {
        key.numberFormat.clear();
    }
    if (const auto found = m_ids.find(key); found != m_ids.end()) {
        return found->second;
    }
    if (utf8ToUtf16(key.numberFormat).size() > kMaxNumberFormatLength) {
        throw std::invalid_argument("Number format longer than 255 characters");
    }
    // Far below the ~4000 cell styles an .xls file can hold, and no real sheet needs more.
    if (m_formats.size() >= 4000) {
        throw std::length_error("Too many distinct cell formats in one workbook");
    }
    const auto id = static_cast<FormatId>(m_formats.size());
    m_formats.push_back(key);
    m_ids.emplace(std::move(key), id);
    return id;
}

WorksheetModel::WorksheetModel(std::string name, SheetLimits limits, FormatTable& formats)
    : m_name(std::move(name)), m_limits(limits), m_formats(formats) {}

void WorksheetModel::checkColumn(int column) const {
    if (column < 0 || column >= m_limits.columns) {
        throw std::out_of_range("Column " + std::to_string(column) + " is outside the " +
                                std::to_string(m_limits.columns) + " columns of sheet '" + m_name +
                                "'");
    }
}

void WorksheetModel::setColumnWidth(int column, double characters) {
    checkColumn(column);
    if (!(characters > 0.0 && characters <= kMaxColumnWidth)) {
        throw std::invalid_argument("Column width must be above 0 and at most 255 characters");
    }
    m_columnWidths[column] = characters;
}

void WorksheetModel::put(int row, int column, CellValue value, const CellFormat& format) {
    if (row < 0 || row >= m_limits.rows) {
        throw std::out_of_range("Row " + std::to_string(row) + " is outside the " +
                                std::to_string(m_limits.rows) + " rows of sheet '" + m_name + "'");
    }
    checkColumn(column);
    m_columns = m_cells.empty() ? std::pair{column, column}
                                : std::pair{std::min(m_columns.first, column),
                                            std::max(m_columns.second, column)};
    // Cells mostly come in row-major order, and a sheet holds hundreds of thousands: they are
    // kept side by side, each at the end, or a few cells back when the row being written goes
    // back to a column. Only a sheet written further out of order is sorted, when it is read.
    const CellRef ref{row, column};
    Cell cell{std::move(value), m_formats.intern(format)};
    if (m_inOrder && !m_cells.empty() && !(m_cells.back().first < ref)) {
        constexpr std::ptrdiff_t kNearTheEnd = 64;
        auto at = m_cells.end();
        const auto stop =
            std::ssize(m_cells) > kNearTheEnd ? m_cells.end() - kNearTheEnd : m_cells.begin();
        while (at != stop && ref < std::prev(at)->first)
            --at;
        if (at == m_cells.begin() || std::prev(at)->first < ref) {
            m_cells.emplace(at, ref, std::move(cell));
            return;
        }
        if (std::prev(at)->first == ref) {
            std::prev(at)->second = std::move(cell);
            return;
        }
        m_inOrder = false;
    }
    m_cells.emplace_back(ref, std::move(cell));
}

const WorksheetModel::Cells& WorksheetModel::cells() const {
    if (!m_inOrder) {
        // The stable sort keeps a cell's writes in their order; the last one stays.
        std::stable_sort(m_cells.begin(), m_cells.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Cells unique;
        for (auto& entry : m_cells) {
            if (!unique.empty() && unique.back().first == entry.first)
                unique.back().second = std::move(entry.second);
            else
                unique.push_back(std::move(entry));
        }
        m_cells = std::move(unique);
        m_inOrder = true;
    }
    return m_cells;
}

void WorksheetModel::writeText(int row, int column, std::string_view text,
                               const CellFormat& format) {
    if (text.empty()) {
        put(row, column, std::monostate{}, format);
        return;
    }
    if (utf16Length(text) > kMaxTextLength) {
        throw std::length_error("Text in cell " + cellName(row, column) +
                                " is longer than the 32767 characters Excel allows");
    }
    put(row, column, std::string(text), format);
}

void WorksheetModel::writeNumber(int row, int column, double value, const CellFormat& format) {
    // Neither format has a way to store NaN or infinity in a number cell.
    if (!std::isfinite(value)) {
        throw std::invalid_argument("Number in cell " + cellName(row, column) + " is not finite");
    }
    put(row, column, value, format);
}

void WorksheetModel::writeDateTime(int row, int column, std::chrono::local_seconds value,
                                   const CellFormat& format) {
    if (format.numberFormat.empty() || format.numberFormat == "General") {
        throw std::invalid_argument("Date in cell " + cellName(row, column) +
                                    " needs a date number format");
    }
    put(row, column, excelSerialDate(value), format);
}

void WorksheetModel::writeBlank(int row, int column, const CellFormat& format) {
    put(row, column, std::monostate{}, format);
}

WorkbookModel::WorkbookModel(Format format) : m_format(format) {}

Worksheet& WorkbookModel::addWorksheet(std::string_view name) {
    const std::u16string wide = utf8ToUtf16(name);
    checkSheetName(wide, name);
    const std::u16string folded = foldCase(wide);
    for (const auto& sheet : m_sheets) {
        if (foldCase(utf8ToUtf16(sheet->name())) == folded) {
            throw std::invalid_argument("Invalid worksheet name '" + std::string(name) +
                                        "': the workbook already has a sheet of that name");
        }
    }
    m_sheets.push_back(
        std::make_unique<WorksheetModel>(std::string(name), limitsOf(m_format), m_formats));
    return *m_sheets.back();
}

namespace {

// Calls `unit` with each UTF-16 unit of the UTF-8 text, in order.
template <class Unit> void decodeUtf8(std::string_view text, Unit unit) {
    std::size_t i = 0;
    auto fail = [&]() -> void {
        throw std::invalid_argument("Text is not valid UTF-8 (byte " + std::to_string(i) + ")");
    };
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            fail();
        }
        if (text.size() - i < length) {
            fail();
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                fail();
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
        if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            fail();
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(static_cast<char16_t>(0xD800 + (code >> 10)));
            unit(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(code));
        }
        i += length;
    }
}

} // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    decodeUtf8(text, [&](char16_t unit) { out.push_back(unit); });
    return out;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t length = 0;
    decodeUtf8(text, [&](char16_t) { ++length; });
    return length;
}

double excelSerialDate(std::chrono::local_seconds value) {
    // Here only: the workbook's other sources meet this one in a single compilation.
    using namespace std::chrono;
    // Excel believes 1900 was a leap year, so serial numbers before March 1900 mean a
    // different day in Excel than in every reader that does the arithmetic correctly.
    constexpr local_days firstUnambiguous{year{1900} / March / 1};
    constexpr local_days pastLast{year{10000} / January / 1};
    constexpr local_days epoch{year{1899} / December / 30};
    if (value < firstUnambiguous || value >= pastLast) {
        throw std::out_of_range("Excel stores dates from 1900-03-01 to 9999-12-31 only");
    }
    const auto day = floor<days>(value);
    const auto secondsOfDay = (value - day).count();
    const auto dayNumber = static_cast<double>((day - epoch).count());
    return dayNumber + static_cast<double>(secondsOfDay) / 86400.0;
}

std::uint16_t columnWidthUnits(double characters) {
    constexpr double kDigitPixels = 7.0;
    constexpr double kPaddingPixels = 5.0;
    // Narrow columns shrink the padding with the text, as Excel does below one character.
    const double pixels = characters < 1.0
                              ? std::floor(characters * (kDigitPixels + kPaddingPixels) + 0.5)
                              : std::floor(characters * kDigitPixels + 0.5) + kPaddingPixels;
    return static_cast<std::uint16_t>(std::floor(pixels / kDigitPixels * 256.0));
}

} // namespace zenta::workbook::detail
