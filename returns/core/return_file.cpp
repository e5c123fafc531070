/*
 * Reads a return file from disk into raw bytes and text lines, and supplies the functions that cut
 * and convert the fields of a line. readReturnFile takes the file piece by piece under two size
 * limits, then gives the whole to splitLines. Lines stay in the file's 8-bit code page, so a
 * column is a byte. What cannot be read ends as ReturnFileError, and throwLineError puts the line
 * number in front of such a message.
 */
#include "returns/core/return_file.h"

#include "host/core/cp1252.h"
#include "host/core/text.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>

namespace zenta::returns {

namespace {

// Without the cast, accented Windows-1252 letters are negative where char is signed and would be
// trimmed as blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string inQuotes(std::string_view text) { return "'" + printable(fromWindows1252(text)) + "'"; }

std::string megabytes(std::uintmax_t bytes) { return std::to_string(bytes / (1024 * 1024)); }

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Reads one part of a date, sign allowed. The digits are checked apart from from_chars, which
// takes a minus itself: "--5" would otherwise pass. An empty or overflowing part is refused too,
// and `whole` serves only to quote the complete date in the message.
int parseInteger(std::string_view part, std::string_view whole) {
    std::string_view digits = part;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(part.data() + (part.size() - digits.size()),
                                              part.data() + part.size(), value);
    if (!allDigits(digits) || error != std::errc() || end != part.data() + part.size())
        throw ReturnFileError(inQuotes(whole) + " não é uma data válida.");
    return !part.empty() && part.front() == '-' ? -value : value;
}

} // namespace

// "A\r\n\nB" gives "A", "" and "B": empty lines are kept, so an index plus one is the line's
// number in the file.
std::vector<std::string> splitLines(std::string_view contents) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? contents.size() : end + 1;
        if (end == std::string_view::npos)
            end = contents.size();
        std::string_view line = contents.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = next;
    }
    return lines;
}

ReturnFile readReturnFile(const std::filesystem::path& file, std::uintmax_t maiorArquivo) {
    const std::string path = file.string();
    const std::string shown = printable(isValidUtf8(path) ? path : fromWindows1252(path));
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored))
        throw ReturnFileError("O caminho " + shown + " é uma pasta, não um arquivo de retorno.");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ReturnFileError("Não foi possível abrir o arquivo " + shown + ".");
    ReturnFile result;
    std::array<char, 64 * 1024> chunk{};
    std::size_t lineLength = 0;
    std::size_t lineNumber = 1;
    // The last, short read puts the stream in a failed state but still delivers bytes, so gcount
    // tells whether there is a piece to process.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        // Tested before the piece is appended, so the contents never grow past the limit; a file
        // of exactly that size passes.
        if (result.contents.size() + got > maiorArquivo)
            throw ReturnFileError("O arquivo " + shown + " passa de " + megabytes(maiorArquivo) +
                                  " MB, o maior arquivo de retorno aceito (ajuste "
                                  "[returns] max_file_megabytes se ele estiver correto).");
        // The length runs on from one piece to the next, since a line may span many 64 KB reads. A
        // CR counts, and a line of exactly kMaiorLinha bytes passes.
        for (std::size_t i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                lineLength = 0;
                ++lineNumber;
            } else if (++lineLength > kMaiorLinha) {
                throw ReturnFileError("Linha " + std::to_string(lineNumber) + " do arquivo " +
                                      shown + " passa de " + megabytes(kMaiorLinha) +
                                      " MB: não é um arquivo de retorno.");
            }
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.data());
        result.contents.insert(result.contents.end(), bytes, bytes + got);
    }
    if (in.bad())
        throw ReturnFileError("Não foi possível ler o arquivo " + shown + ".");
    result.lines = splitLines(std::string_view(
        reinterpret_cast<const char*>(result.contents.data()), result.contents.size()));
    return result;
}

std::string fileNameOf(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return isValidUtf8(name) ? name : fromWindows1252(name);
}

// Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole; a tab becomes "\x09".
std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string trimBlanks(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && isBlank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

// Columns 2 to 4 of "ABCDEF" are substr(1, 3), "BCD"; columns 2 to 10 stop at "F". A start past
// the end gives an empty view, not an error. The view points into `line`, which must outlive it.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
    if (first == 0 || first > line.size() || last < first)
        return {};
    return line.substr(first - 1, last - first + 1);
}

std::string_view columnsFrom(std::string_view line, std::size_t first) {
    if (first == 0 || first > line.size())
        return {};
    return line.substr(first - 1);
}

// "-1.5e3" gives -1500; "5." and ".5" pass, "." and "1,5" do not. The form is checked before
// strtod because strtod also takes hexadecimal, "inf" and "nan" and stops quietly at trailing
// text.
double parseNumber(std::string_view raw) {
    const std::string text = trimBlanks(raw);
    // Sign, digits with at most one ".", at least one digit, then an optional exponent.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    bool valid = digits > 0;
    if (valid && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t exponentStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        valid = i > exponentStart;
    }
    if (!valid || i != text.size())
        throw ReturnFileError(inQuotes(text) + " não é um valor numérico válido.");
    // strtod never clears errno, so an ERANGE left by an earlier call would refuse a good number.
    // "1e999" has a valid form and is refused here.
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE)
        throw ReturnFileError(inQuotes(text) + " não é um valor numérico válido.");
    return value;
}

DateTime parseDate(std::string_view raw) {
    const std::string text = trimBlanks(raw);
    const auto first = text.find('-');
    // A missing first hyphen is carried on as npos, so one test covers both. A third hyphen lands
    // in the day part, where parseInteger refuses it.
    const auto second = first == std::string::npos ? first : text.find('-', first + 1);
    if (second == std::string::npos)
        throw ReturnFileError(inQuotes(text) + " não é uma data válida.");
    const std::string_view view(text);
    const int year = parseInteger(view.substr(0, first), text);
    const int month = parseInteger(view.substr(first + 1, second - first - 1), text);
    const int day = parseInteger(view.substr(second + 1), text);
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || !date.ok())
        throw ReturnFileError(inQuotes(text) + " não é uma data válida.");
    return DateTime::fromParts(year, month, day);
}

void throwLineError(std::size_t lineNumber, const std::exception& error) {
    throw ReturnLineError("Linha " + std::to_string(lineNumber) + ": " + error.what());
}

} // namespace zenta::returns
