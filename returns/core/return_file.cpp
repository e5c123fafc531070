#include "returns/core/return_file.h"

#include "host/core/text.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>

namespace zenta::returns {

namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string inQuotes(std::string_view text) {
    return "'" + fromWindows1252(text) + "'";
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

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

ReturnFile readReturnFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ReturnFileError("Não foi possível abrir o arquivo " + file.string() + ".");
    ReturnFile result;
    // Read in blocks: GCC 12 sees a null dereference in istreambuf_iterator's inlined code.
    std::array<char, 64 * 1024> block{};
    while (in.read(block.data(), block.size()) || in.gcount() > 0)
        result.contents.insert(result.contents.end(), block.data(), block.data() + in.gcount());
    if (in.bad())
        throw ReturnFileError("Não foi possível ler o arquivo " + file.string() + ".");
    result.lines = splitLines(std::string_view(
        reinterpret_cast<const char*>(result.contents.data()), result.contents.size()));
    return result;
}

std::string fileNameOf(const std::filesystem::path& file) {
    return file.filename().string();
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
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE)
        throw ReturnFileError(inQuotes(text) + " não é um valor numérico válido.");
    return value;
}

DateTime parseDate(std::string_view raw) {
    const std::string text = trimBlanks(raw);
    const auto first = text.find('-');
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
    throw ReturnFileError("Linha " + std::to_string(lineNumber) + ": " + error.what());
}

} // namespace zenta::returns
