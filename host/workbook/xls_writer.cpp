#include "host/workbook/biff.h"
#include "host/workbook/cfb.h"
#include "host/workbook/writers.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace zenta::workbook::detail {

namespace {

using biff::Payload;
using biff::RecordStream;
namespace record = biff::record;

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint16_t kWorksheetSubstream = 0x0010;
constexpr std::uint16_t kUtf16Codepage = 1200;

// Excel expects four fonts before the ones cells use, and font index 4 does not exist:
// the fifth record is font 5. Ours repeats the default, so bold comes out as font 6.
constexpr int kDefaultFontRecords = 5;
constexpr std::uint16_t kBoldFont = 6;
// XFs 0-14 are the styles every workbook carries; 15 is the plain cell style.
constexpr std::uint16_t kStyleXfCount = 15;
constexpr std::uint16_t kFirstCustomNumberFormat = 164;

Payload bof(std::uint16_t substream) {
    Payload p;
    // Build and year of Excel 97, the oldest version that reads everything written here.
    p.u16(kBiff8).u16(substream).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x0006);
    return p;
}

Payload font(bool bold) {
    Payload p;
    p.u16(200)             // 10 pt, in twips
        .u16(bold ? 1 : 0) // old readers take bit 0 for bold; Excel goes by the weight
        .u16(0x7FFF)       // automatic colour
        .u16(bold ? 700 : 400)
        .u16(0) // no super/subscript
        .u8(0)  // no underline
        .u8(0)  // family unknown
        .u8(0)  // ANSI character set
        .u8(0)
        .shortString(u"Arial");
    return p;
}

Payload xf(std::uint16_t fontIndex, std::uint16_t numberFormat, bool styleXf,
           std::uint8_t usedAttributes) {
    Payload p;
    // Locked; a style XF has no parent (0xFFF), a cell XF inherits from the Normal style 0.
    const std::uint16_t kind = styleXf ? 0xFFF5 : 0x0001;
    p.u16(fontIndex)
        .u16(numberFormat)
        .u16(kind)
        .u8(0x20) // bottom aligned, general horizontal alignment
        .u8(0)
        .u8(0)
        .u8(usedAttributes)
        .u32(0)       // no borders
        .u32(0)       // no fill
        .u16(0x20C0); // default pattern colours (system foreground 64, background 65)
    return p;
}

struct SharedStrings {
    std::vector<std::u16string> strings;
    std::unordered_map<std::string_view, std::uint32_t> index;
    std::uint32_t references = 0;

    // The index of a text cell's string, numbered in the order texts first come.
    std::uint32_t add(std::string_view text) {
        ++references;
        const auto [entry, added] = index.emplace(text, static_cast<std::uint32_t>(strings.size()));
        if (added) {
            strings.push_back(utf8ToUtf16(text));
        }
        return entry->second;
    }
};

// Number format code -> FORMAT index, numbered from the first index Excel leaves to files.
std::map<std::string, std::uint16_t> numberFormatIndices(const WorkbookModel& book) {
    std::map<std::string, std::uint16_t> indices;
    auto next = kFirstCustomNumberFormat;
    for (const CellFormat& format : book.formats()) {
        if (!format.numberFormat.empty() && indices.emplace(format.numberFormat, next).second) {
            ++next;
        }
    }
    return indices;
}

std::uint16_t xfIndex(FormatId format) {
    return static_cast<std::uint16_t>(kStyleXfCount + format);
}

void addStyles(RecordStream& out, const WorkbookModel& book) {
    for (int i = 0; i < kDefaultFontRecords; ++i) {
        out.add(record::Font, font(false));
    }
    out.add(record::Font, font(true));

    const auto numberFormats = numberFormatIndices(book);
    for (const auto& [code, index] : numberFormats) {
        out.add(record::Format, Payload().u16(index).string(utf8ToUtf16(code)));
    }

    // Attribute bits of a style XF mark what it leaves alone; Normal (0) sets everything.
    out.add(record::Xf, xf(0, 0, true, 0x00));
    for (int i = 1; i < kStyleXfCount; ++i) {
        out.add(record::Xf, xf(0, 0, true, 0xF4));
    }
    // For a cell XF they mark what differs from the parent style: number format, font.
    for (const CellFormat& format : book.formats()) {
        const std::uint16_t numberFormat =
            format.numberFormat.empty() ? 0 : numberFormats.at(format.numberFormat);
        const auto used =
            static_cast<std::uint8_t>((numberFormat ? 0x04 : 0) | (format.bold ? 0x08 : 0));
        out.add(record::Xf, xf(format.bold ? kBoldFont : 0, numberFormat, false, used));
    }

    // Built-in "Normal" style bound to XF 0.
    out.add(record::Style, Payload().u16(0x8000).u8(0x00).u8(0xFF));
}

// The sheet's texts go into the shared strings as its cells are written, sheet after sheet.
RecordStream sheetStream(const WorksheetModel& sheet, SharedStrings& sst, bool firstSheet) {
    RecordStream out;
    out.add(record::Bof, bof(kWorksheetSubstream));

    for (const auto& [column, characters] : sheet.columnWidths()) {
        const auto c = static_cast<std::uint16_t>(column);
        // Width set by the user (bit 1), plain cell style.
        out.add(record::ColInfo, Payload()
                                     .u16(c)
                                     .u16(c)
                                     .u16(columnWidthUnits(characters))
                                     .u16(xfIndex(0))
                                     .u16(0x0002)
                                     .u16(0));
    }

    const auto& cells = sheet.cells();
    std::uint32_t firstRow = 0;
    std::uint32_t pastLastRow = 0;
    std::uint16_t firstColumn = 0;
    std::uint16_t pastLastColumn = 0;
    if (!cells.empty()) {
        firstRow = static_cast<std::uint32_t>(cells.begin()->first.row);
        pastLastRow = static_cast<std::uint32_t>(cells.rbegin()->first.row) + 1;
        firstColumn = static_cast<std::uint16_t>(sheet.columns().first);
        pastLastColumn = static_cast<std::uint16_t>(sheet.columns().second + 1);
    }
    out.add(record::Dimensions,
            Payload().u32(firstRow).u32(pastLastRow).u16(firstColumn).u16(pastLastColumn).u16(0));

    // One body for every cell record: a sheet has many, each of a few bytes (the longest, a
    // number's, takes 18 with its header).
    out.reserve(cells.size() * 18);
    Payload p;
    for (const auto& [ref, cell] : cells) {
        p.clear()
            .u16(static_cast<std::uint16_t>(ref.row))
            .u16(static_cast<std::uint16_t>(ref.column))
            .u16(xfIndex(cell.format));
        if (const auto* text = std::get_if<std::string>(&cell.value)) {
            out.add(record::LabelSst, p.u32(sst.add(*text)));
        } else if (const auto* number = std::get_if<double>(&cell.value)) {
            out.add(record::Number, p.f64(*number));
        } else {
            out.add(record::Blank, p);
        }
    }

    // Grid lines, headers, zeros and outline symbols shown; the first sheet is the one
    // selected and displayed when the file opens.
    const std::uint16_t options = firstSheet ? 0x06B6 : 0x00B6;
    Payload window;
    window.u16(options);
    window.u16(0).u16(0);  // top row and left column in view
    window.u16(64).u16(0); // automatic grid line colour
    window.u16(0).u16(0);  // default zoom levels
    window.u32(0);
    out.add(record::Window2, window);
    out.add(record::Eof, Payload());
    return out;
}

// The BIFF8 "Workbook" stream, before it goes into the compound file.
std::vector<std::uint8_t> workbookStream(const WorkbookModel& book) {
    // The sheets first, for the shared strings they fill; the globals, which hold those
    // strings, still go before them in the stream.
    SharedStrings sst;
    std::vector<RecordStream> sheets;
    std::size_t sheetBytes = 0;
    for (std::size_t i = 0; i < book.sheets().size(); ++i) {
        sheets.push_back(sheetStream(*book.sheets()[i], sst, i == 0));
        sheetBytes += sheets.back().size();
    }

    RecordStream globals;
    globals.add(record::Bof, bof(kGlobalsSubstream));
    globals.add(record::Codepage, Payload().u16(kUtf16Codepage));
    // Window position and size in twips, tab bar showing, first tab active.
    globals.add(record::Window1, Payload()
                                     .u16(0x01E0)
                                     .u16(0x005A)
                                     .u16(0x3FCF)
                                     .u16(0x2A4E)
                                     .u16(0x0038)
                                     .u16(0)
                                     .u16(0)
                                     .u16(1)
                                     .u16(0x0258));
    addStyles(globals, book);

    std::vector<std::size_t> sheetOffsetFields;
    for (const auto& sheet : book.sheets()) {
        sheetOffsetFields.push_back(globals.size() + 4);
        globals.add(record::BoundSheet,
                    Payload().u32(0).u8(0).u8(0).shortString(utf8ToUtf16(sheet->name())));
    }
    biff::addSharedStrings(globals, sst.strings, sst.references);
    globals.add(record::Eof, Payload());

    std::size_t offset = globals.size();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        globals.patch32(sheetOffsetFields[i], static_cast<std::uint32_t>(offset));
        offset += sheets[i].size();
    }
    globals.reserve(sheetBytes);
    for (const RecordStream& sheet : sheets) {
        globals.append(sheet);
    }
    return globals.take();
}

} // namespace

void saveXls(const WorkbookModel& book, const std::filesystem::path& path) {
    writeFile(path, cfb::singleStreamFile("Workbook", workbookStream(book)));
}

} // namespace zenta::workbook::detail
