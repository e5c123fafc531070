#include "host/core/database.h"
#include "host/core/value.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

TEST(DateTime, DayCountsOfTheHost) {
    EXPECT_DOUBLE_EQ(DateTime::fromParts(1899, 12, 30).dayCount(), 0.0);
    EXPECT_DOUBLE_EQ(DateTime::fromParts(2024, 3, 31, 18).dayCount(), 45382.75);
    EXPECT_EQ(DateTime::fromDayCount(45382.75), DateTime::fromParts(2024, 3, 31, 18));
}

TEST(DateTime, ParsesAndFormats) {
    const auto dt = DateTime::parseIso("2024-02-29 07:05:09.250000");
    ASSERT_TRUE(dt);
    EXPECT_EQ(dt->format("dd/mm/yyyy hh:nn:ss.zzz"), "29/02/2024 07:05:09.250");
    EXPECT_EQ(dt->iso(), "2024-02-29 07:05:09.250000");
    EXPECT_FALSE(DateTime::parseIso("2023-02-29"));
    EXPECT_FALSE(DateTime::parseBrazilian("31/04/2024"));
    EXPECT_EQ(DateTime::parseBrazilian("01/03/2024"), DateTime::fromParts(2024, 3, 1));
    EXPECT_EQ(DateTime::fromParts(2024, 3, 1).addDays(-1).format("dd/mm/yyyy"), "29/02/2024");
}

TEST(Value, ConversionsInTheHostsManner) {
    EXPECT_EQ(Value(12.0).toString(), "12");
    EXPECT_EQ(Value(0.5).toString(), "0.5");
    EXPECT_EQ(Value("42").toInt(), 42);
    EXPECT_EQ(Value("4.6").toInt(), 5);
    EXPECT_EQ(Value("x").toInt(7), 7);
    EXPECT_EQ(Value{}.toString(), "");
    EXPECT_EQ(Value(DateTime::fromParts(2024, 3, 1)).toString(), "01/03/2024");
    EXPECT_EQ(Value(DateTime::fromParts(2024, 3, 1, 8, 30)).sqlText(), "2024-03-01 08:30:00");
}

TEST(TranslateBinds, NamesBecomeNumberedParameters) {
    const struct {
        const char* sql;
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"select :a, :B, :A", "select $1, $2, $1", {"A", "B"}},
        {"where x = ':no' and y = :yes", "where x = ':no' and y = $1", {"YES"}},
        {"select a::text, :p", "select a::text, $1", {"P"}},
        {"/* :c */ select :d -- :e\n, :f", "/* :c */ select $1 -- :e\n, $2", {"D", "F"}},
        {"select \":q\" from t where k = :1", "select \":q\" from t where k = $1", {"1"}},
        {"x := :v", "x := $1", {"V"}},
    };
    for (const auto& c : cases) {
        const auto t = sql::translateBinds(c.sql);
        EXPECT_EQ(t.text, c.text) << c.sql;
        EXPECT_EQ(t.names, c.names) << c.sql;
    }
}

} // namespace
} // namespace zenta
