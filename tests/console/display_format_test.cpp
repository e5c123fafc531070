/*
 * Checks how numbers and dates become the text shown in the lists, with comma decimals and dot
 * grouping taken from a default RegionalSettings. One table-driven suite passes numeric patterns
 * straight to FormatFloat. The other goes through displayText, where the column's own format, when
 * it has one, decides how the value is shown.
 */
#include "console/core/display_format.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

struct FormatCase {
    const char* name;
    const char* pattern;
    double value;
    const char* text;
};

class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, BrazilianSeparators) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.pattern, c.value, RegionalSettings{}), c.text);
}

// Any comma in the pattern turns on grouping by three, wherever it stands. Rounding comes before
// grouping and before the sign: 999.5 becomes 1000 and then "1.000", while -0.4 becomes zero and
// loses its minus. With "#.##" the zero before the separator is optional, so 0.5 gives ",5".
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(FormatCase{"WeightGroupsThousands", "##,##0.00", 1234567.891, "1.234.567,89"},
                      FormatCase{"WeightZero", "##,##0.00", 0, "0,00"},
                      FormatCase{"WeightNegative", "##,##0.00", -1234.5, "-1.234,50"},
                      FormatCase{"WeightRoundsHalfUp", "##,##0.00", 2.675000001, "2,68"},
                      FormatCase{"VolumesRoundToWhole", "##,##0", 1234.5, "1.235"},
                      FormatCase{"VolumesCarryIntoGroup", "##,##0", 999.5, "1.000"},
                      FormatCase{"NoNegativeZero", "##,##0", -0.4, "0"},
                      FormatCase{"PlainDecimals", "0.000", 1234.5, "1234,500"},
                      FormatCase{"LeadingCommaGroups", ",0.000", 1234.5, "1.234,500"},
                      FormatCase{"FixedWidth", "000000000.000000", 1500.5, "000001500,500000"},
                      FormatCase{"OptionalDigitsOnly", "#.##", 0.5, ",5"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DisplayText, DatesNumbersAndText) {
    // The plain column has an empty format, so values fall back to their default text: 12.5 gives
    // "12,5" without padding, and a date shows its time only when one is set.
    const RegionalSettings regional;
    const ColumnInfo plain{"X", "X", true, "", 0};
    const ColumnInfo peso{"TOTAL_PESO", "Peso", true, "##,##0.00", 0};
    EXPECT_EQ(displayText(Value(DateTime::fromParts(2024, 3, 9)), plain, regional), "09/03/2024");
    EXPECT_EQ(displayText(Value(DateTime::fromParts(2024, 3, 9, 16, 45, 5)), plain, regional),
              "09/03/2024 16:45:05");
    // A date column of a list shows the date alone, with or without a time stored.
    const ColumnInfo emissao{"DATA_EMISSAO", "Emissão", true, kShortDateFormat, 0};
    EXPECT_EQ(displayText(Value(DateTime::fromParts(2024, 3, 9, 16, 45, 5)), emissao, regional),
              "09/03/2024");
    EXPECT_EQ(displayText(Value(DateTime::fromParts(2024, 3, 9)), emissao, regional), "09/03/2024");
    const ColumnInfo saida{"DATA_SAIDA", "Data Saída", true, "dd/mm/yyyy", 0};
    EXPECT_EQ(displayText(Value(DateTime::fromParts(2024, 3, 9, 7, 0, 0)), saida, regional),
              "09/03/2024");
    EXPECT_EQ(displayText(Value(1309.0), peso, regional), "1.309,00");
    EXPECT_EQ(displayText(Value(12.5), plain, regional), "12,5");
    EXPECT_EQ(displayText(Value(3001), plain, regional), "3001");
    EXPECT_EQ(displayText(Value("Bloqueado na SEFAZ"), plain, regional), "Bloqueado na SEFAZ");
    // A null stays blank even under "##,##0.00", which would print a real zero as "0,00".
    EXPECT_EQ(displayText(Value(), peso, regional), "");
}

} // namespace
} // namespace zenta
