// Byte-level behaviour of the pieces every remittance line is made of: the fixed-width field,
// the aligned fields, number pictures and file names.

#include "export/core/field_format.h"
#include "export/core/file_names.h"
#include "tests/support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zenta {
namespace {

// The name also becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores. PrintTo makes a failure show that name instead of a dump of the
// struct's bytes.
struct FieldCase {
    const char* name;
    std::string value;
    FieldKind kind;
    int width;
    std::string expected;
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class FormataCampo : public testing::TestWithParam<FieldCase> {};

TEST_P(FormataCampo, TrimsPadsAndCuts) {
    const auto& c = GetParam();
    EXPECT_EQ(formataCampo(c.value, c.kind, c.width), c.expected);
}

// The expected values fix the order of steps: outer blanks and control characters go first, then
// the rest is padded or cut. That is why four blanks of kind N end as "0000". The kind picks the
// side and the filler, while both kinds are cut at the right end, so "1234.567" at width 5 keeps
// "1234.". In the "\x01 ab c" literal, the blank after 01 also ends the hex escape; without it the
// letters a and b would be read as more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Table, FormataCampo,
    testing::Values(FieldCase{"TextPaddedRight", "ABC", FieldKind::A, 5, "ABC  "},
                    FieldCase{"NumberPaddedLeft", "42", FieldKind::N, 5, "00042"},
                    FieldCase{"KindNDecimalKept", "12.5", FieldKind::N, 5, "012.5"},
                    FieldCase{"KindNNegativeNotChecked", "-3", FieldKind::N, 4, "00-3"},
                    FieldCase{"KindNLongerLosesRightEnd", "1234.567", FieldKind::N, 5, "1234."},
                    FieldCase{"KindALongerLosesRightEnd", "ABCDEF", FieldKind::A, 3, "ABC"},
                    FieldCase{"ExactWidthUnchanged", "ABC", FieldKind::N, 3, "ABC"},
                    FieldCase{"EmptyTextIsBlanks", "", FieldKind::A, 3, "   "},
                    FieldCase{"EmptyNumberIsZeros", "", FieldKind::N, 3, "000"},
                    FieldCase{"BlankConstantOfKindNBecomesZeros", "    ", FieldKind::N, 4, "0000"},
                    FieldCase{"SurroundingBlanksAndControlsGo", " \t\x01 ab c\r\n", FieldKind::A, 6,
                              "ab c  "},
                    FieldCase{"InnerLineBreaksBecomeOneBlank", "JOSE\r\nSILVA\n\tX", FieldKind::A,
                              14, "JOSE SILVA X  "},
                    FieldCase{"SemicolonIsNoSeparatorHere", "A;B", FieldKind::A, 4, "A;B "},
                    FieldCase{"InnerBlanksStay", "JOAO  FILHOS", FieldKind::A, 13, "JOAO  FILHOS "},
                    FieldCase{"WidthCountsCharactersNotBytes", "AÇÃO", FieldKind::A, 6, "AÇÃO  "},
                    FieldCase{"CutCountsCharacters", "ÇÇÇÇ", FieldKind::A, 2, "ÇÇ"}),
    [](const auto& row) { return std::string(row.param.name); });

// Unlike formataCampo, these keep the blanks they are given: " ab " already counts as 4 of the 6
// characters and gets two more in front.
TEST(AlignedFields, PadOnTheirSideAndNeverTrim) {
    EXPECT_EQ(alinhaDireita("123", 15), std::string(12, ' ') + "123");
    EXPECT_EQ(alinhaDireita(" ab ", 6), "   ab ");
    // Text aligned to the right still loses its right end when it is too long, not its left.
    EXPECT_EQ(alinhaDireita("1234567", 4), "1234");
    EXPECT_EQ(alinhaEsquerda("S", 1), "S");
    EXPECT_EQ(alinhaEsquerda("", 1), " ");
    EXPECT_EQ(alinhaEsquerda(" x", 4), " x  ");
    // The width counts characters: JOÃO is four of them though five bytes in UTF-8, so two blanks
    // follow.
    EXPECT_EQ(alinhaEsquerda("JOÃO", 6), "JOÃO  ");
}

// The pattern is written with '.' for the decimals and ',' for grouping in each row; the decimal
// field says which character the result must show.
struct PictureCase {
    const char* name;
    double value;
    const char* pattern;
    char decimal;
    std::string expected;
    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
};

class NumberPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(NumberPicture, FollowsThePictureAndTheRegionalSeparators) {
    const auto& c = GetParam();
    RegionalSettings regional;
    regional.decimalSeparator = c.decimal;
    // The thousands separator is always the other of the two characters, so a result that mixed
    // them up could not match.
    regional.thousandSeparator = c.decimal == ',' ? '.' : ',';
    EXPECT_EQ(formatNumberPattern(c.value, c.pattern, regional), c.expected);
}

// Several rows pin down rounding. 0.125 is exact in binary, a true tie, and must go up to 0,13,
// while 1.005 is stored slightly below its written value and must still give 1,01. 2.5 without
// decimals gives 3, where rounding ties to even would give 2. 999.9996 carries into a fourth digit
// before the separator, and -0.001 must come out without its sign. The comma at the start of
// ",0.000" turns grouping on.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberPicture,
    testing::Values(
        PictureCase{"GenericWeight", 1500.5, "000000000.000000", ',', "000001500,500000"},
        PictureCase{"GenericVolume", 10, "000000000.000000", ',', "000000010,000000"},
        PictureCase{"GenericWithPoint", 1500.5, "000000000.000000", '.', "000001500.500000"},
        PictureCase{"NegativeKeepsSign", -1500.5, "000000000.000000", ',', "-000001500,500000"},
        PictureCase{"ThousandsGrouped", 1234.5, ",0.000", ',', "1.234,500"},
        PictureCase{"MillionsGrouped", 1234567.891, ",0.000", ',', "1.234.567,891"},
        PictureCase{"SmallGroupedValue", 12.5, ",0.000", ',', "12,500"},
        PictureCase{"ZeroGrouped", 0, ",0.000", ',', "0,000"},
        PictureCase{"HalfRoundsAwayFromZero", 0.125, "0.00", ',', "0,13"},
        PictureCase{"NegativeHalfRoundsAwayFromZero", -0.125, "0.00", ',', "-0,13"},
        PictureCase{"BinaryNoiseDoesNotDecide", 1.005, "0.00", ',', "1,01"},
        PictureCase{"CarryIntoNewDigit", 999.9996, "0.000", ',', "1000,000"},
        PictureCase{"NegativeThatRoundsToZeroLosesSign", -0.001, "0.00", ',', "0,00"},
        PictureCase{"NoDecimals", 2.5, "0", ',', "3"},
        PictureCase{"OptionalDecimalsDropTrailingZeros", 2.5, "0.##", ',', "2,5"}),
    [](const auto& row) { return std::string(row.param.name); });

// The number depends on which files are in the folder, so the files must be created between the
// calls; without the first touch, the second call would have no reason to add _1.
TEST(RemittanceFileNames, NumberEachBaseOnItsOwn) {
    test::TempDir dir;
    const RegionalSettings regional;
    const DateTime day = DateTime::fromParts(2024, 3, 14, 9, 30, 15);
    // The temporary stream is closed at the end of its statement, so the file exists on disk
    // before the next name is asked for.
    auto touch = [](const std::filesystem::path& p) { std::ofstream(p) << "x"; };

    const auto first = nomeArquivoRemessa(dir.path(), "REMESSA_PEDIDO", day, regional);
    EXPECT_EQ(first, dir.path() / "REMESSA_PEDIDO-14-03-2024.txt");
    touch(first);
    const auto second = nomeArquivoRemessa(dir.path(), "REMESSA_PEDIDO", day, regional);
    EXPECT_EQ(second, dir.path() / "REMESSA_PEDIDO-14-03-2024_1.txt");
    touch(second);
    EXPECT_EQ(nomeArquivoRemessa(dir.path(), "REMESSA_PEDIDO", day, regional),
              dir.path() / "REMESSA_PEDIDO-14-03-2024_2.txt");
    // Another base of the same run starts again without a number.
    EXPECT_EQ(nomeArquivoRemessa(dir.path(), "Produto", day, regional),
              dir.path() / "Produto-14-03-2024.txt");
}

// The blank at the end of the folder name must survive, as must the inner one. The result is
// compared as text, so a change in either blank or in the joining slash shows.
TEST(RemittanceFileNames, FolderTextIsKeptAsStored) {
    const RegionalSettings regional;
    const DateTime day = DateTime::fromParts(2024, 3, 14);
    EXPECT_EQ(nomeArquivoRemessa(exportFolder("/tmp/zenta no such/pasta "), "Pedido", day, regional)
                  .string(),
              "/tmp/zenta no such/pasta /Pedido-14-03-2024.txt");
}

// With the default settings neither date nor time keeps a separator, but the dots set below must
// stay. The result holds no folder and no extension.
TEST(GenericFileNames, DateAndTimeWithoutSeparators) {
    RegionalSettings regional;
    const DateTime moment = DateTime::fromParts(2024, 3, 14, 9, 30, 15);
    EXPECT_EQ(nomeArquivoGenerico("PED", moment, regional), "PED14032024_093015");
    EXPECT_EQ(nomeArquivoGenerico("CLI", moment, regional), "CLI14032024_093015");
    regional.shortDateFormat = "dd.mm.yyyy";
    regional.longTimeFormat = "hh.nn.ss";
    EXPECT_EQ(nomeArquivoGenerico("PED", moment, regional), "PED14.03.2024_09.30.15");
}

} // namespace
} // namespace zenta
