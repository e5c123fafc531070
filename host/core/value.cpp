/*
 * Converts between calendar times, numbers, texts and the variant held by Value. DateTime keeps
 * one time point in microseconds, from which the calendar fields, the day count and the printed
 * forms are derived on demand. Value's readers switch on the stored kind and use a fallback or an
 * empty result where no conversion applies. Text for people comes from toString, while sqlText
 * changes the forms of dates and booleans for the database, and arrayOf builds on it.
 */
#include "host/core/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fmt/format.h>

namespace zenta {

namespace chr = std::chrono;

namespace {

// Day counts are measured from midnight on 30 December 1899, so 1.0 is the 31st.
constexpr chr::local_days kDayZero = chr::local_days{chr::year{1899} / 12 / 30};

// Succeeds only if the whole text is a number: no spaces, no plus sign, no rest. On failure out
// may already hold the leading digits, so callers must look at the result first.
bool parseInt(std::string_view text, int& out) {
    if (text.empty())
        return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && ptr == text.data() + text.size();
}

chr::year_month_day ymd(const DateTime::TimePoint& tp) {
    // floor rounds towards the past, so a time before 1970 still falls on its own day; a plain
    // cast would round it towards 1970.
    return chr::year_month_day{chr::floor<chr::days>(tp)};
}

chr::hh_mm_ss<DateTime::Duration> hms(const DateTime::TimePoint& tp) {
    return chr::hh_mm_ss<DateTime::Duration>{tp - chr::floor<chr::days>(tp)};
}

} // namespace

// The parts are not checked, and hours beyond 23 would run into the following day. Callers must
// pass a real date, as parseBrazilian does by testing it first.
DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second) {
    const auto days = chr::local_days{chr::year{year} / month / day};
    return DateTime{days + chr::hours{hour} + chr::minutes{minute} + chr::seconds{second}};
}

// Takes a date alone, or a date with time to the second after a space or a T, with an optional
// fraction. A time without seconds is refused.
std::optional<DateTime> DateTime::parseIso(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !parseInt(text.substr(0, 4), y) ||
        !parseInt(text.substr(5, 2), mo) || !parseInt(text.substr(8, 2), d))
        return std::nullopt;
    std::int64_t micros = 0;
    if (text.size() > 10) {
        if (text.size() < 19 || (text[10] != ' ' && text[10] != 'T') ||
            !parseInt(text.substr(11, 2), h) || !parseInt(text.substr(14, 2), mi) ||
            !parseInt(text.substr(17, 2), s))
            return std::nullopt;
        std::string_view rest = text.substr(19);
        if (!rest.empty() && rest.front() == '.') {
            // The fraction is padded on the right to microseconds: ".5" becomes "500000", not 5.
            // Digits after the sixth are dropped without rounding.
            std::string digits(rest.substr(1, 6));
            while (digits.size() < 6)
                digits += '0';
            int v = 0;
            if (!parseInt(digits, v))
                return std::nullopt;
            micros = v;
        }
    }
    const chr::year_month_day date{chr::year{y}, chr::month(static_cast<unsigned>(mo)),
                                   chr::day(static_cast<unsigned>(d))};
    // ok() knows month lengths and leap years, so 2023-02-29 is refused. It also catches month and
    // day numbers of zero.
    if (!date.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return DateTime{chr::local_days{date} + chr::hours{h} + chr::minutes{mi} + chr::seconds{s} +
                    chr::microseconds{micros}};
}

// Valid lengths are 10 (date), 16 (with hours and minutes) and 19 (with seconds). Day, month, hour
// and minute need two digits each, so "5/3/2024" is refused.
std::optional<DateTime> DateTime::parseBrazilian(std::string_view text) {
    int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
    if (text.size() < 10 || text[2] != '/' || text[5] != '/' || !parseInt(text.substr(0, 2), d) ||
        !parseInt(text.substr(3, 2), mo) || !parseInt(text.substr(6, 4), y))
        return std::nullopt;
    if (text.size() > 10) {
        if (text.size() < 16 || text[10] != ' ' || !parseInt(text.substr(11, 2), h) ||
            text[13] != ':' || !parseInt(text.substr(14, 2), mi))
            return std::nullopt;
        if (text.size() > 16 &&
            (text.size() != 19 || text[16] != ':' || !parseInt(text.substr(17, 2), s)))
            return std::nullopt;
    }
    const chr::year_month_day date{chr::year{y}, chr::month(static_cast<unsigned>(mo)),
                                   chr::day(static_cast<unsigned>(d))};
    if (!date.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return fromParts(y, mo, d, h, mi, s);
}

DateTime DateTime::localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The result has whole
    // seconds only.
    return fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
}

DateTime DateTime::fromDayCount(double days) {
    // Rounding to the nearest microsecond absorbs the binary error of day fractions. 1.5 gives
    // 129600000000 microseconds, which is noon on 31 December 1899.
    const auto micros = static_cast<std::int64_t>(std::llround(days * 86400.0 * 1e6));
    return DateTime{TimePoint{kDayZero.time_since_epoch()} + chr::microseconds{micros}};
}

// The inverse of fromDayCount; times before day zero come out negative.
double DateTime::dayCount() const {
    const auto since = m_tp - TimePoint{kDayZero.time_since_epoch()};
    return static_cast<double>(since.count()) / (86400.0 * 1e6);
}

DateTime DateTime::date() const { return DateTime{chr::floor<chr::days>(m_tp)}; }
DateTime DateTime::addDays(int days) const { return DateTime{m_tp + chr::days{days}}; }
DateTime DateTime::addSeconds(std::int64_t seconds) const {
    return DateTime{m_tp + chr::seconds{seconds}};
}

int DateTime::year() const { return static_cast<int>(ymd(m_tp).year()); }
int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(ymd(m_tp).month())); }
int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(ymd(m_tp).day())); }
int DateTime::hour() const { return static_cast<int>(hms(m_tp).hours().count()); }
int DateTime::minute() const { return static_cast<int>(hms(m_tp).minutes().count()); }
int DateTime::second() const { return static_cast<int>(hms(m_tp).seconds().count()); }

std::string DateTime::iso() const {
    // hh_mm_ss splits off the part below a second, here in microseconds. It is written only when
    // not zero and with leading zeros, so 5000 prints as ".005000" and parseIso reads back the
    // same value.
    const auto micros = hms(m_tp).subseconds().count();
    std::string text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year(), month(), day(),
                                   hour(), minute(), second());
    if (micros != 0)
        text += fmt::format(".{:06}", micros);
    return text;
}

// Reads the pattern from left to right and copies whatever is not a token. "mm" is the month
// wherever it stands and minutes are "nn", so "hh:mm" would print the month after the hour. Tokens
// are lower case only.
std::string DateTime::format(std::string_view pattern) const {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        auto starts = [&](std::string_view token) {
            return pattern.substr(i, token.size()) == token;
        };
        // Must be tested before "yy", which would otherwise match twice and print 2024 as "2424".
        if (starts("yyyy")) {
            out += fmt::format("{:04}", year());
            i += 4;
        } else if (starts("yy")) {
            out += fmt::format("{:02}", year() % 100);
            i += 2;
        } else if (starts("dd")) {
            out += fmt::format("{:02}", day());
            i += 2;
        } else if (starts("mm")) {
            out += fmt::format("{:02}", month());
            i += 2;
        } else if (starts("hh")) {
            out += fmt::format("{:02}", hour());
            i += 2;
        } else if (starts("nn")) {
            out += fmt::format("{:02}", minute());
            i += 2;
        } else if (starts("ss")) {
            out += fmt::format("{:02}", second());
            i += 2;
        } else if (starts("zzz")) {
            // Microseconds are cut to milliseconds, not rounded, so 999999 prints as "999" and
            // never needs a fourth digit.
            out += fmt::format("{:03}", hms(m_tp).subseconds().count() / 1000);
            i += 3;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::string formatNumber(double value) {
    // Whole numbers print without a fraction or exponent. The limit keeps the cast within int64,
    // and the finite test keeps NaN and infinity away from it.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18)
        return fmt::format("{}", static_cast<std::int64_t>(value));
    return fmt::format("{}", value);
}

std::int64_t Value::toInt(std::int64_t fallback) const {
    switch (kind()) {
    case Kind::Integer:
        return std::get<std::int64_t>(m_v);
    case Kind::Float:
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<std::int64_t>(std::llround(std::get<double>(m_v)));
    case Kind::Boolean:
        return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Text: {
        const auto& s = std::get<std::string>(m_v);
        std::int64_t v = 0;
        // The integer reading comes first because a double cannot hold every whole number above
        // 2^53 exactly. Text such as "2.5" fails it and is rounded through the double below;
        // "12abc" fails both and gives the fallback.
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc{} && ptr == s.data() + s.size())
            return v;
        double d = 0;
        auto [ptr2, ec2] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec2 == std::errc{} && ptr2 == s.data() + s.size())
            return static_cast<std::int64_t>(std::llround(d));
        return fallback;
    }
    default:
        return fallback;
    }
}

double Value::toDouble(double fallback) const {
    switch (kind()) {
    case Kind::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_v));
    case Kind::Float:
        return std::get<double>(m_v);
    case Kind::Boolean:
        return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Text: {
        const auto& s = std::get<std::string>(m_v);
        double d = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        // Only a decimal point is understood, so "1,5" gives the fallback.
        return ec == std::errc{} && ptr == s.data() + s.size() ? d : fallback;
    }
    case Kind::Timestamp:
        // Unlike toInt, which gives the fallback for a timestamp, this returns its day count.
        return std::get<zenta::DateTime>(m_v).dayCount();
    default:
        return fallback;
    }
}

std::string Value::toString() const {
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return std::to_string(std::get<std::int64_t>(m_v));
    case Kind::Float:
        return formatNumber(std::get<double>(m_v));
    case Kind::Text:
        return std::get<std::string>(m_v);
    case Kind::Timestamp: {
        const auto& dt = std::get<zenta::DateTime>(m_v);
        // A time of exactly midnight is shown as a date alone. Fractions of a second are not shown
        // either, which is why sqlText uses iso() instead.
        return dt == dt.date() ? dt.format("dd/mm/yyyy") : dt.format("dd/mm/yyyy hh:nn:ss");
    }
    case Kind::Binary: {
        const auto& b = std::get<zenta::Bytes>(m_v);
        // The bytes are copied unchanged, with no encoding to hex or text.
        return std::string(b.begin(), b.end());
    }
    case Kind::Boolean:
        return std::get<bool>(m_v) ? "True" : "False";
    }
    return {};
}

std::optional<zenta::DateTime> Value::toDateTime() const {
    if (auto p = std::get_if<zenta::DateTime>(&m_v))
        return *p;
    if (auto s = std::get_if<std::string>(&m_v)) {
        // The order of the two attempts does not affect the result: a text with slashes at
        // positions 2 and 5 cannot pass the ISO reading. Numbers and other kinds give nullopt.
        if (auto dt = zenta::DateTime::parseIso(*s))
            return dt;
        return zenta::DateTime::parseBrazilian(*s);
    }
    return std::nullopt;
}

// Null becomes an empty string here, the same as an empty text, so a caller that must tell them
// apart has to test isNull first, as arrayOf does.
std::string Value::sqlText() const {
    if (auto dt = std::get_if<zenta::DateTime>(&m_v))
        return dt->iso();
    if (auto b = std::get_if<bool>(&m_v))
        return *b ? "true" : "false";
    return toString();
}

// Builds a PostgreSQL array literal. The items 1, null and a"b give {"1",NULL,"a\"b"}, and an
// empty list gives {}.
Value arrayOf(const std::vector<Value>& items) {
    std::string text = "{";
    for (const Value& item : items) {
        // The text is longer than the opening brace once an item has been written, so this places
        // commas only between items.
        if (text.size() > 1)
            text += ',';
        if (item.isNull()) {
            // Written without quotes, since a quoted "NULL" would be read as a four-letter text.
            text += "NULL";
            continue;
        }
        text += '"';
        for (const char c : item.sqlText()) {
            // Within the quotes only these two characters need a backslash; commas and braces in
            // an item are already plain data there.
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        text += '"';
    }
    return Value(text + "}");
}

// Only a text of length zero becomes null; one made of spaces is kept.
Value textOrNull(const std::string& text) { return text.empty() ? Value() : Value(text); }

} // namespace zenta
