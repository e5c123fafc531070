#include "host/workbook/workbook.h"

#include "host/workbook/model.h"
#include "host/workbook/writers.h"

#include <algorithm>
#include <stdexcept>

namespace zenta::workbook {

std::optional<Format> formatFromExtension(const std::filesystem::path& path) {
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

std::unique_ptr<Workbook> createWorkbook(Format format) {
    return std::make_unique<detail::WorkbookModel>(format);
}

namespace detail {

// Defined beside the factory so that the model itself knows nothing of the file formats.
void WorkbookModel::save(const std::filesystem::path& path) const {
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

} // namespace detail

} // namespace zenta::workbook
