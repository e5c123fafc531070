#pragma once
// Names of the files the export writes into the export folder.

#include "host/core/settings.h"
#include "host/core/value.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zenta {

// The export folder exactly as the sales parameters hold it (not trimmed). Paths are joined
// with the platform's separator.
std::filesystem::path exportFolder(std::string_view text);

// folder/base-dd-mm-yyyy.txt, or the first free folder/base-dd-mm-yyyy_n.txt (n = 1, 2, ...)
// when that file exists. Each base is numbered on its own.
std::filesystem::path nomeArquivoRemessa(const std::filesystem::path& folder, std::string_view base,
                                         const DateTime& serverDate,
                                         const RegionalSettings& regional);

// "PED14032024_093015" style stem: prefix, then the server date and time in the regional
// short date and long time formats without "/" and ":", the blank between them as "_".
std::string nomeArquivoGenerico(std::string_view prefix, const DateTime& serverTime,
                                const RegionalSettings& regional);

} // namespace zenta
