/*
 * Turns texts and numbers into the characters of a remittance file. A fixed-width text is trimmed,
 * rid of control characters, padded and then cut, in that order, so it fills its width whatever
 * its length. Widths are counted in characters, not bytes. Numbers are first rounded as decimal
 * digits and then laid out by a picture with the regional separators. The functions share no state
 * and may be called in any order.
 */
#include "export/core/field_format.h"

#include "host/core/text.h"

#include <cmath>
#include <fmt/format.h>

namespace zenta {

namespace {

// The unsigned parameter matters: bytes above 127, as accented letters use, would be negative in a
// signed char and count as blanks.
bool isBlankOrControl(unsigned char c) { return c <= ' '; }

std::string trimControls(std::string_view value) {
    std::size_t first = 0;
    std::size_t last = value.size();
    while (first < last && isBlankOrControl(static_cast<unsigned char>(value[first])))
        ++first;
    while (last > first && isBlankOrControl(static_cast<unsigned char>(value[last - 1])))
        --last;
    return std::string(value.substr(first, last - first));
}

std::string padding(std::size_t length, int width, char filler) {
    const auto target = static_cast<std::size_t>(width > 0 ? width : 0);
    return length < target ? std::string(target - length, filler) : std::string();
}

std::string cut(std::string_view value, int width) {
    return leftCharacters(value, static_cast<std::size_t>(width > 0 ? width : 0));
}

// |value| rounded half away from zero to `decimals` places, as integer and fraction digits.
// Fifteen significant digits are taken first, so that 1.005 stored as 1.00499999... still
// rounds the way it reads.
struct DecimalDigits {
    bool negative = false;
    std::string integer;  // at least "0"
    std::string fraction; // exactly `decimals` digits
};

// Works on the decimal text rather than on the double: 1.005 with two decimals reads
// 1.00500000000000e+00, keeps 100, sees the 5 behind it and gives 1 and 01. The value must be
// finite, since the text of an infinity or NaN has no exponent to read.
DecimalDigits roundedDigits(double value, int decimals) {
    DecimalDigits out;
    out.negative = std::signbit(value) && value != 0;
    const std::string scientific = fmt::format("{:.14e}", std::fabs(value));
    const auto e = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    int pointAt = std::stoi(scientific.substr(e + 1)) + 1; // digits before the point
    // Place the digits so that exactly `decimals` follow the point, keeping one for rounding.
    if (pointAt < 0) {
        // 0.00123 has exponent -3, so pointAt is -2 and two zeros go in front: 00123, with the
        // point before the first digit.
        digits.insert(0, static_cast<std::size_t>(-pointAt), '0');
        pointAt = 0;
    }
    const auto keep = static_cast<std::size_t>(pointAt + decimals);
    // A large value runs out of digits: 1e15 with two decimals needs 18 and one more for rounding
    // but has 15, and digits[keep] must exist.
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            // A carry past the first digit adds a place before the point: 9.995 with two decimals
            // goes from 999 to 1000, read as 10 and 00.
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                ++pointAt;
            }
        }
        // No digit is kept for a value below 1 without decimals, so the loop had nothing to raise;
        // 0.5 becomes 1 here.
        if (digits.empty()) {
            digits.assign(1, '1');
            ++pointAt;
        }
    }
    out.integer = digits.substr(0, static_cast<std::size_t>(pointAt));
    out.fraction = digits.substr(static_cast<std::size_t>(pointAt));
    const auto firstNonZero = out.integer.find_first_not_of('0');
    out.integer = firstNonZero == std::string::npos ? "0" : out.integer.substr(firstNonZero);
    // -0.004 with two decimals has rounded to zero and must not print as -0.00.
    if (out.integer == "0" && out.fraction.find_first_not_of('0') == std::string::npos)
        out.negative = false;
    return out;
}

} // namespace

std::string textoDeArquivo(std::string_view value, char delimiter) {
    std::string out;
    out.reserve(value.size());
    bool inControls = false;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte == 0x7F) {
            if (!inControls)
                out += ' ';
            inControls = true;
            continue;
        }
        inControls = false;
        if (delimiter != '\0' && c == delimiter)
            continue;
        out += c;
    }
    return out;
}

std::string formataCampo(std::string_view value, FieldKind kind, int width) {
    const std::string text = textoDeArquivo(trimControls(value));
    // An empty value as N5 gives 00000, and 1234567 gives 12345: the cut keeps the left end, so an
    // overlong number loses its last digits.
    const std::string fill = padding(characterCount(text), width, kind == FieldKind::A ? ' ' : '0');
    return cut(kind == FieldKind::A ? text + fill : fill + text, width);
}

std::string alinhaDireita(std::string_view value, int width) {
    return cut(padding(characterCount(value), width, ' ') + std::string(value), width);
}

std::string alinhaEsquerda(std::string_view value, int width) {
    return cut(std::string(value) + padding(characterCount(value), width, ' '), width);
}

std::string formatNumberPattern(double value, std::string_view pattern,
                                const RegionalSettings& regional) {
    const auto point = pattern.find('.');
    const std::string_view integerPart = pattern.substr(0, point);
    const std::string_view fractionPart =
        point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    const bool grouped = integerPart.find(',') != std::string_view::npos;
    std::size_t minimumIntegerDigits = 0;
    for (char c : integerPart)
        if (c == '0')
            ++minimumIntegerDigits;
    int decimals = 0;
    int mandatoryDecimals = 0;
    // mandatoryDecimals is the place of the last 0, so 0.0# shows 2.5 with one decimal, while a #
    // standing before a 0 counts as mandatory.
    for (char c : fractionPart) {
        if (c == '0' || c == '#')
            ++decimals;
        if (c == '0')
            mandatoryDecimals = decimals;
    }

    DecimalDigits digits = roundedDigits(value, decimals);
    std::string integer = digits.integer == "0" && minimumIntegerDigits == 0 ? "" : digits.integer;
    if (integer.size() < minimumIntegerDigits)
        integer.insert(0, minimumIntegerDigits - integer.size(), '0');
    if (grouped) {
        std::string withGroups;
        const std::size_t n = integer.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                withGroups += regional.thousandSeparator;
            withGroups += integer[i];
        }
        integer = std::move(withGroups);
    }
    std::string fraction = digits.fraction;
    while (static_cast<int>(fraction.size()) > mandatoryDecimals && fraction.back() == '0')
        fraction.pop_back();
    // The sign is added after padding and grouping, so -5 through 000 is -005, one character
    // longer than the picture.
    std::string out = digits.negative ? "-" + integer : integer;
    if (!fraction.empty())
        out += regional.decimalSeparator + fraction;
    return out;
}

} // namespace zenta
