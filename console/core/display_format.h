#pragma once
// Text of a list cell as the user reads it: numbers through their display format with the
// regional separators, dates as the host shows them.

#include "host/core/row_set.h"
#include "host/core/settings.h"

#include <string>
#include <string_view>

namespace zenta {

// Number patterns of the host's kind: "0" a digit always shown, "#" a digit shown when
// significant, "," (anywhere before the decimal point) groups thousands, "." the decimal
// point. The result uses the regional separators; halves round away from zero.
std::string FormatFloat(std::string_view pattern, double value, const RegionalSettings& regional);

// The display format of a date column shown as the regional short date, whatever its time.
inline constexpr const char* kShortDateFormat = "ddddd";

// A cell's display text: its column's display format for numbers and dates; without one, the
// date alone when the time is midnight, the date and time otherwise.
std::string displayText(const Value& value, const ColumnInfo& column,
                        const RegionalSettings& regional);

} // namespace zenta
