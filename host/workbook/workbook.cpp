/*
 * Turns a path's extension into a format, creates the model for a format, and writes finished
 * files. The format given to createWorkbook stays with the model, and save() picks the writer by
 * it, never by the path's extension. A failure to open, write or close in writeFile becomes a
 * WriteError with the path and the system's reason.
 */
#include "host/workbook/workbook.h"

#include "host/workbook/model.h"
#include "host/workbook/writers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace zenta::workbook {

std::optional<Format> formatFromExtension(const std::filesystem::path& path) {
    // A file named just ".xls" has no extension to std::filesystem, so it gives nullopt.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    if (extension == ".xls") {
        return Format::Xls;
    }
    if (extension == ".xlsx") {
        return Format::Xlsx;
    }
    return std::nullopt;
}

WriteError::WriteError(const std::filesystem::path& path, std::error_code reason,
                       const std::string& detail)
    : std::runtime_error("Cannot write workbook '" + path.string() + "': " + reason.message() +
                         (detail.empty() ? "" : " (" + detail + ")")),
      m_path(path), m_reason(reason), m_detail(detail) {}

std::unique_ptr<Workbook> createWorkbook(Format format) {
    return std::make_unique<detail::WorkbookModel>(format);
}

namespace detail {

// Defined beside the factory so that the model itself knows nothing of the file formats.
void WorkbookModel::save(const std::filesystem::path& path) const {
    // Checked before the switch, so neither writer is handed a book without sheets.
    if (m_sheets.empty()) {
        throw std::logic_error("Cannot save workbook '" + path.string() + "': no worksheet");
    }
    switch (m_format) {
    case Format::Xls:
        saveXls(*this, path);
        return;
    case Format::Xlsx:
        saveXlsx(*this, path);
        return;
    }
}

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // Takes errno by value, read before building the exception could change it.
    auto fail = [&](int error) { throw WriteError(path, {error, std::generic_category()}); };
    // The deleter closes the file when a failed write throws; release() gives up ownership before
    // the checked fclose, which would otherwise be followed by a second one.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        fail(errno);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        fail(errno);
    }
    // Data still buffered can fail to reach the disk here (disk full, network share).
    if (std::fclose(file.release()) != 0) {
        fail(errno);
    }
}

} // namespace detail

} // namespace zenta::workbook
