/*
 * Builds the names and paths of exported files from the server's date and the regional formats,
 * without creating the files.
 */
#include "export/core/file_names.h"

#include "host/core/text.h"

namespace zenta {

std::filesystem::path exportFolder(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

std::filesystem::path nomeArquivoRemessa(const std::filesystem::path& folder, std::string_view base,
                                         const DateTime& serverDate,
                                         const RegionalSettings& regional) {
    // A slash from the date format would otherwise split the name into folders.
    const std::string stem = std::string(base) + "-" +
                             ReplaceChar(serverDate.format(regional.shortDateFormat), "/", "-");
    std::filesystem::path candidate = folder / (stem + ".txt");
    // The name is not reserved: a second call for the same base gives it again until the file
    // exists.
    for (int n = 1; std::filesystem::exists(candidate); ++n)
        candidate = folder / (stem + "_" + std::to_string(n) + ".txt");
    return candidate;
}

std::string nomeArquivoGenerico(std::string_view prefix, const DateTime& serverTime,
                                const RegionalSettings& regional) {
    std::string stamp = serverTime.format(regional.shortDateFormat) + " " +
                        serverTime.format(regional.longTimeFormat);
    // 14/03/2024 09:30:15 becomes 14032024_093015; the folder is not searched for the name.
    stamp = ReplaceAll(ReplaceAll(stamp, "/", ""), ":", "");
    return std::string(prefix) + ReplaceAll(stamp, " ", "_");
}

} // namespace zenta
