#pragma once

// Excel 97-2003 files are OLE2 compound files: a small FAT file system inside one file.
// An .xls needs only one stream, so this writes exactly that and nothing more.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zenta::workbook::cfb {

inline constexpr std::size_t kSectorSize = 512;
// Streams below this size belong in the mini stream; padding instead keeps one allocator.
inline constexpr std::size_t kMiniStreamCutoff = 4096;

inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;

// A version 3 compound file whose root storage holds `data` as the one stream `name` (ASCII,
// at most 31 characters). Data shorter than kMiniStreamCutoff is padded with zeros up to it.
std::vector<std::uint8_t> singleStreamFile(std::string_view name, std::vector<std::uint8_t> data);

} // namespace zenta::workbook::cfb
