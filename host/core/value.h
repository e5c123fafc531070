#pragma once
// Values that travel between statements, lists and files: a small variant in the spirit of the
// host's own (null, whole number, floating, text, date-time, bytes, boolean).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zenta {

// A naive wall-clock date and time, as the host database stores it (no time zone).
class DateTime {
public:
    using Duration = std::chrono::microseconds;
    using TimePoint = std::chrono::local_time<Duration>;

    DateTime() = default;
    explicit DateTime(TimePoint tp) : m_tp(tp) {}
    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0);
    // "YYYY-MM-DD[ HH:MM:SS[.ffffff]]" as PostgreSQL prints it.
    static std::optional<DateTime> parseIso(std::string_view text);
    // "dd/mm/yyyy" with an optional " hh:mm[:ss]".
    static std::optional<DateTime> parseBrazilian(std::string_view text);
    // The host's day count: days since 30/12/1899, time as fraction.
    static DateTime fromDayCount(double days);
    // The workstation's wall clock, to the second (not the server's "now").
    static DateTime localNow();

    TimePoint timePoint() const { return m_tp; }
    std::chrono::local_seconds seconds() const {
        return std::chrono::floor<std::chrono::seconds>(m_tp);
    }
    double dayCount() const;
    DateTime date() const; // cut to the day
    DateTime addDays(int days) const;
    DateTime addSeconds(std::int64_t seconds) const;

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;

    std::string iso() const;                            // "YYYY-MM-DD HH:MM:SS[.ffffff]"
    std::string format(std::string_view pattern) const; // dd mm yyyy yy hh nn ss zzz

    auto operator<=>(const DateTime&) const = default;

private:
    TimePoint m_tp{};
};

struct Null {
    bool operator==(const Null&) const = default;
};
using Bytes = std::vector<std::uint8_t>;

class Value {
public:
    enum class Kind { Null, Integer, Float, Text, Timestamp, Binary, Boolean };

    Value() = default;
    Value(Null) {}
    Value(int v) : m_v(std::int64_t{v}) {}
    Value(long v) : m_v(std::int64_t{v}) {}
    Value(long long v) : m_v(static_cast<std::int64_t>(v)) {}
    Value(double v) : m_v(v) {}
    Value(bool v) : m_v(v) {}
    Value(std::string v) : m_v(std::move(v)) {}
    Value(const char* v) : m_v(std::string(v)) {}
    Value(std::string_view v) : m_v(std::string(v)) {}
    Value(zenta::DateTime v) : m_v(v) {}
    Value(zenta::Bytes v) : m_v(std::move(v)) {}
    template <class T> Value(std::optional<T> v) {
        if (v)
            *this = Value(*v);
    }

    Kind kind() const { return static_cast<Kind>(m_v.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Float; }

    // Conversions in the manner of the host's variants: text that holds a number converts,
    // null converts to the fallback.
    std::int64_t toInt(std::int64_t fallback = 0) const;
    double toDouble(double fallback = 0) const;
    std::string toString() const; // textual form; null gives ""
    std::optional<zenta::DateTime> toDateTime() const;
    const zenta::Bytes* bytes() const { return std::get_if<zenta::Bytes>(&m_v); }

    // Text used when binding to a statement: numbers in C locale, dates in ISO form.
    std::string sqlText() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<Null, std::int64_t, double, std::string, zenta::DateTime, zenta::Bytes, bool> m_v;
};

// Shortest text for a double; whole numbers print without a fraction ("12", "0.5", "-3.25").
std::string formatNumber(double value);

// An array parameter ({"a","b",NULL}) whose items are the values as each would be bound alone,
// for a statement that takes many rows at once (and casts it: CAST(:NAMES AS numeric[])).
Value arrayOf(const std::vector<Value>& items);
// Empty text is null, as on the host's database (where '' is NULL and never matches).
Value textOrNull(const std::string& text);

} // namespace zenta
