/*
 * Turns a cell value into the text the user reads. displayText chooses by the kind of value:
 * numbers go through FormatFloat when the column has a pattern, timestamps through the column's or
 * the regional date format, and the rest through plain conversion. Nothing is kept between calls;
 * separators and date formats come from the regional settings passed in.
 */
#include "console/core/display_format.h"

#include <cmath>
#include <fmt/format.h>

namespace zenta {

std::string FormatFloat(std::string_view pattern, double value, const RegionalSettings& regional) {
    const auto point = pattern.find('.');
    const std::string_view integerPart = pattern.substr(0, point);
    const std::string_view fractionPart =
        point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
    int decimals = 0;
    for (char c : fractionPart)
        decimals += (c == '0' || c == '#') ? 1 : 0;
    int minimumDigits = 0;
    bool grouped = false;
    for (char c : integerPart) {
        minimumDigits += c == '0' ? 1 : 0;
        grouped |= c == ',';
    }

    // Round half away from zero on the decimal text, as the host does.
    const double scale = std::pow(10.0, decimals);
    // Works on the absolute value, so -2.5 under "0" gives "3" here and "-3" once the sign returns
    // at the end.
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    std::string digits = fmt::format("{:.{}f}", rounded, decimals);
    std::string fraction;
    if (decimals > 0) {
        fraction = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
        // The extra 1 removes the decimal point as well.
        digits.resize(digits.size() - static_cast<std::size_t>(decimals) - 1);
    }
    // Optional decimals ("#") drop their trailing zeros.
    int optional = 0;
    for (char c : fractionPart)
        optional += c == '#' ? 1 : 0;
    while (optional-- > 0 && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    // Under "#.##" 0.5 becomes ".5", without a leading zero.
    if (digits == "0" && minimumDigits == 0)
        digits.clear();
    while (static_cast<int>(digits.size()) < minimumDigits)
        digits.insert(digits.begin(), '0');
    if (grouped) {
        // Goes from right to left, so positions still to come do not shift: 1234567 is split at 4,
        // then at 1.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(digits.begin() + i, regional.thousandSeparator);
    }
    std::string text = digits;
    if (!fraction.empty())
        text += regional.decimalSeparator + fraction;
    // Tests the rounded value, so -0.004 under "0.00" shows no minus sign.
    const bool negative = value < 0 && (rounded != 0.0);
    return negative ? "-" + text : text;
}

std::string displayText(const Value& value, const ColumnInfo& column,
                        const RegionalSettings& regional) {
    if (value.isNumber()) {
        if (!column.displayFormat.empty())
            return FormatFloat(column.displayFormat, value.toDouble(), regional);
        std::string text = formatNumber(value.toDouble());
        for (char& c : text)
            if (c == '.')
                c = regional.decimalSeparator;
        return text;
    }
    // Text that merely parses as a date fails the kind test and stays as it is.
    if (auto date = value.toDateTime(); date && value.kind() == Value::Kind::Timestamp) {
        if (column.displayFormat == kShortDateFormat)
            return date->format(regional.shortDateFormat);
        if (!column.displayFormat.empty())
            return date->format(column.displayFormat);
        return *date == date->date()
                   ? date->format(regional.shortDateFormat)
                   : date->format(regional.shortDateFormat + " " + regional.longTimeFormat);
    }
    return value.toString();
}

} // namespace zenta
