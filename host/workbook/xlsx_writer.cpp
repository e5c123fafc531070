#include "host/workbook/writers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <xlsxwriter.h>

namespace zenta::workbook::detail {

namespace {

// Frees a workbook that will not be closed: closing is what writes the file, and a
// half-built workbook must not replace the user's existing one.
struct WorkbookDiscard {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// A folder of our own for the library to build the file in, gone with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& destination) {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "zenta-xlsx-XXXXXX").string();
        if (error || !::mkdtemp(pattern.data()))
            throw WriteError(destination,
                             error ? error : std::error_code(errno, std::generic_category()),
                             "pasta temporária " + pattern);
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The library reports its failures by printing "[ERROR] ..." lines on the C standard error
// stream. While it works, that stream is a buffer of ours: its lines go into the error we
// raise, never onto the user's terminal. (C code of other threads printing meanwhile would be
// kept back too; the window is the writing of one workbook.)
class LibraryOutput {
public:
    LibraryOutput() : m_saved(stderr), m_buffer(open_memstream(&m_text, &m_size)) {
        if (m_buffer)
            stderr = m_buffer;
    }
    ~LibraryOutput() {
        restore();
        std::free(m_text);
    }
    LibraryOutput(const LibraryOutput&) = delete;
    LibraryOutput& operator=(const LibraryOutput&) = delete;

    // What the library printed, its lines joined by "; ", each without its "[ERROR]" tag,
    // source position or function name.
    std::string text() {
        restore();
        const std::string all(m_text ? m_text : "", m_size);
        std::string joined;
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t end = all.find('\n', start);
            if (end == std::string::npos)
                end = all.size();
            const std::string line = plain(all.substr(start, end - start));
            if (!line.empty())
                joined += (joined.empty() ? "" : "; ") + line;
            start = end + 1;
        }
        return joined;
    }

private:
    // "[ERROR][src/packager.c:1541]: text" and "[ERROR] workbook_close(): text" give "text".
    static std::string plain(std::string line) {
        for (const char* tag : {"[ERROR]", "[WARNING]"})
            if (line.rfind(tag, 0) == 0)
                line.erase(0, std::string_view(tag).size());
        if (line.rfind('[', 0) == 0 && line.find(']') != std::string::npos)
            line.erase(0, line.find(']') + 1);
        if (const auto call = line.find("(): ");
            call != std::string::npos && line.find(' ', line.find_first_not_of(" :")) > call)
            line.erase(0, call + 4);
        const auto first = line.find_first_not_of(" :");
        return first == std::string::npos ? std::string() : line.substr(first);
    }

    void restore() {
        if (!m_buffer)
            return;
        stderr = m_saved;
        std::fclose(m_buffer);
        m_buffer = nullptr;
    }

    std::FILE* m_saved;
    char* m_text = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_buffer;
};

std::vector<std::uint8_t> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail())
        throw std::runtime_error("cannot read back the workbook built in " + file.string());
    return bytes;
}

// The library builds the whole file in a scratch folder; only the finished bytes go to the
// user's path, through the same writing as the .xls files.
std::vector<std::uint8_t> buildXlsx(const WorkbookModel& book,
                                    const std::filesystem::path& destination) {
    const ScratchFolder scratch(destination);
    const std::string file = (scratch.path() / "workbook.xlsx").string();
    std::string tmpdir = scratch.path().string();
    LibraryOutput output;
    auto fail = [&](lxw_error error, int reason) {
        std::string detail = output.text();
        if (detail.empty())
            detail = lxw_strerror(error);
        throw WriteError(destination, {reason, std::generic_category()}, detail);
    };
    // Cells the model let through and the library refuses.
    auto check = [&](lxw_error error) {
        if (error != LXW_NO_ERROR)
            fail(error, EINVAL);
    };
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    std::unique_ptr<lxw_workbook, WorkbookDiscard> workbook(
        workbook_new_opt(file.c_str(), &options));
    if (!workbook)
        throw WriteError(destination, std::make_error_code(std::errc::not_enough_memory));

    // Formats belong to the workbook and are freed with it.
    std::vector<lxw_format*> formats;
    for (const CellFormat& format : book.formats()) {
        lxw_format* xlsxFormat = workbook_add_format(workbook.get());
        if (!xlsxFormat)
            throw WriteError(destination, std::make_error_code(std::errc::not_enough_memory));
        if (format.bold)
            format_set_bold(xlsxFormat);
        if (!format.numberFormat.empty())
            format_set_num_format(xlsxFormat, format.numberFormat.c_str());
        formats.push_back(xlsxFormat);
    }

    for (const auto& sheet : book.sheets()) {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), sheet->name().c_str());
        if (!worksheet) {
            // Names were checked when the sheet was added, so this is the library's own limit.
            throw std::runtime_error("Cannot write workbook '" + destination.string() +
                                     "': sheet '" + sheet->name() + "' was refused");
        }
        for (const auto& [column, characters] : sheet->columnWidths()) {
            const auto c = static_cast<lxw_col_t>(column);
            check(worksheet_set_column(worksheet, c, c, characters, nullptr));
        }
        for (const auto& [ref, cell] : sheet->cells()) {
            const auto row = static_cast<lxw_row_t>(ref.row);
            const auto column = static_cast<lxw_col_t>(ref.column);
            lxw_format* format = formats.at(cell.format);
            if (const auto* text = std::get_if<std::string>(&cell.value))
                check(worksheet_write_string(worksheet, row, column, text->c_str(), format));
            else if (const auto* number = std::get_if<double>(&cell.value))
                check(worksheet_write_number(worksheet, row, column, *number, format));
            else
                check(worksheet_write_blank(worksheet, row, column, format));
        }
    }

    // Closing writes the file and frees the workbook whatever the outcome.
    errno = 0;
    if (const lxw_error error = workbook_close(workbook.release()); error != LXW_NO_ERROR)
        fail(error, errno != 0 ? errno : EIO); // the library leaves the system's reason there
    return readAll(file);
}

} // namespace

void saveXlsx(const WorkbookModel& book, const std::filesystem::path& path) {
    writeFile(path, buildXlsx(book, path));
}

} // namespace zenta::workbook::detail
