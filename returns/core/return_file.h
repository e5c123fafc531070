#pragma once
// Reading the route planners' return files: 8-bit text lines in the Windows code page, fields cut
// by column or by separator, numbers with "." as the decimal separator whatever the workstation
// uses.

#include "host/core/cp1252.h"
#include "host/core/value.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zenta::returns {

// A line of a return file that cannot be read: the run ends with the import error message.
class ReturnFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error that already names the line it belongs to.
class ReturnLineError : public ReturnFileError {
public:
    using ReturnFileError::ReturnFileError;
};

struct ReturnFile {
    Bytes contents;                 // the file as read; stored with the return unchanged
    std::vector<std::string> lines; // 8-bit lines without their line break
};

// Lines end at LF; a CR before it belongs to the break (files come from Windows). A last line
// without a break still counts; the break after the last line does not open another one.
std::vector<std::string> splitLines(std::string_view contents);

// The largest return file read unless the settings say otherwise ([returns]
// max_file_megabytes): many times a busy day's file.
inline constexpr std::uintmax_t kMaiorArquivoPadrao = 64ull * 1024 * 1024;
// The longest line of any return layout: a PathFind route's polyline; the fixed-width and
// separated records are a few hundred characters.
inline constexpr std::size_t kMaiorLinha = 4 * 1024 * 1024;

// Reads the file as it comes, refusing a folder, a file past `maiorArquivo` bytes and a line
// past kMaiorLinha before more of it is taken into memory (a device that never ends stops
// there too).
ReturnFile readReturnFile(const std::filesystem::path& file,
                          std::uintmax_t maiorArquivo = kMaiorArquivoPadrao);
// The file's own name, without its folder, as text: a name that is not UTF-8 is read as
// Windows-1252, the code page of the files themselves.
std::string fileNameOf(const std::filesystem::path& file);

// A file text fit for a message: bytes that cannot be shown (NUL and the other controls) as
// "\xNN", so that the message is never cut and shows what the file holds.
std::string printable(std::string_view text);

// Without the blanks and control characters at both ends.
std::string trimBlanks(std::string_view text);
// Columns `first` to `last` (1-based, inclusive) of a line, as much of them as the line has.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last);
// The text from column `first` to the end of the line.
std::string_view columnsFrom(std::string_view line, std::size_t first);

// A number written with "." as the decimal separator (sign and exponent allowed); blanks around
// it are ignored. Anything else, the empty text included, raises ReturnFileError.
double parseNumber(std::string_view text);
// A date written as year, month and day, integers separated by "-".
DateTime parseDate(std::string_view text);

// "Linha N: " in front of a reading error, so that the user finds the line.
[[noreturn]] void throwLineError(std::size_t lineNumber, const std::exception& error);

} // namespace zenta::returns
