/*
 * Exercises the workbook model from its pure conversions up to whole files on disk. The first
 * tests call the format, date, width and text conversions directly with boundary values. The next
 * ones build a fresh workbook per case and hand a worksheet arguments it must refuse, expecting
 * one exact kind of exception each time. The last group saves into a temporary folder: some cases
 * provoke system errors and look at the exception raised, others write the same cells in different
 * orders and compare the resulting .xls files byte for byte.
 */
#include "host/workbook/model.h"
#include "tests/workbook/test_support.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <unistd.h>

namespace zenta::workbook::testing {
namespace {

using namespace std::chrono;

// The whole text after the last dot decides, without regard to case: "a.b.XlS" is Xls, while
// "lista.xlsm" is refused although it begins like a known extension. A bare "xls" has no dot and
// so has no extension.
TEST(FormatFromExtension, IgnoresCaseAndRejectsOtherFiles) {
    const struct {
        const char* path;
        std::optional<Format> expected;
    } cases[] = {
        {"lista.xls", Format::Xls},      {"/tmp/Pedidos.XLSX", Format::Xlsx},
        {"clientes.Xlsx", Format::Xlsx}, {"a.b.XlS", Format::Xls},
        {"lista.csv", std::nullopt},     {"lista", std::nullopt},
        {"lista.xlsm", std::nullopt},    {"xls", std::nullopt},
        {".xls", std::nullopt}, // a hidden file with no extension
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFromExtension(c.path), c.expected) << c.path;
    }
}

// Serial 0 falls on 30 December 1899, which makes 1 March 1900 day 61. The time of day is the
// fraction of 86400 seconds that has passed, so 18h adds 0.75.
TEST(ExcelSerialDate, CountsDaysFromExcelEpochWithTimeFraction) {
    const struct {
        local_seconds value;
        double serial;
    } cases[] = {
        {local_days{year{1900} / March / 1}, 61.0},
        {local_days{year{2024} / March / 5}, 45356.0},
        {local_days{year{2024} / March / 5} + 12h, 45356.5},
        {local_days{year{2024} / March / 5} + 18h, 45356.75},
        {local_days{year{2000} / February / 29} + 1s, 36585.0 + 1.0 / 86400},
        {local_days{year{9999} / December / 31} + 23h + 59min + 59s, 2958465.0 + 86399.0 / 86400},
    };
    // Fractions such as 1/86400 have no exact binary form, so the comparison allows the few
    // last-place units of EXPECT_DOUBLE_EQ. That is far finer than one second.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(detail::excelSerialDate(c.value), c.serial) << c.serial;
    }
}

// Excel counts a 29 February 1900 that never existed, so its serials below 61 do not match the
// real calendar. The accepted range therefore starts at 1 March 1900 and ends with the last second
// of 9999; these values lie just outside it or, for 30 December 1899, at serial 0.
TEST(ExcelSerialDate, RejectsDatesExcelCannotShow) {
    for (const local_seconds value : {local_seconds{local_days{year{1900} / March / 1}} - 1s,
                                      local_seconds{local_days{year{1899} / December / 30}},
                                      local_seconds{local_days{year{10000} / January / 1}}}) {
        EXPECT_THROW(detail::excelSerialDate(value), std::out_of_range);
    }
}

// Widths Excel itself stores for widths typed into its dialog.
TEST(ColumnWidthUnits, MatchesExcelPixelRounding) {
    // The units are 1/256 of a character, taken from whole pixels at 7 pixels per character and
    // rounded down. 12 characters take 12 * 7 + 5 = 89 pixels, and 89 * 256 / 7 gives 3254. Below
    // one character the scale is 12 pixels per character, so 0.5 is 6 pixels and 219 units. The
    // widest column, 255, still fits in 16 bits.
    const struct {
        double characters;
        std::uint16_t units;
    } cases[] = {
        {8.43, 2340}, {12, 3254}, {5, 1462}, {1, 438}, {0.5, 219}, {255, 65462},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::columnWidthUnits(c.characters), c.units) << c.characters;
    }
}

// Covers sequences of one to four bytes. A code point above U+FFFF becomes a surrogate pair:
// U+1F600 less 0x10000 is 0xF600, whose upper ten bits give 0xD83D and lower ten bits 0xDE00. The
// last case is U+10FFFF, the highest code point there is.
TEST(Utf8ToUtf16, DecodesEveryLength) {
    EXPECT_EQ(detail::utf8ToUtf16("AÇÚCAR"), u"AÇÚCAR");
    EXPECT_EQ(detail::utf8ToUtf16("€語"), u"\u20AC\u8A9E");
    EXPECT_EQ(detail::utf8ToUtf16("😀"), std::u16string({0xD83D, 0xDE00}));
    EXPECT_EQ(detail::utf8ToUtf16("\xF4\x8F\xBF\xBF"), std::u16string({0xDBFF, 0xDFFF}));
}

TEST(Utf8ToUtf16, RejectsMalformedInput) {
    const char* cases[] = {
        "\xC3",             // truncated
        "caf\xE9",          // Latin-1, not UTF-8
        "\x80",             // stray continuation byte
        "\xC0\x80",         // overlong NUL
        "\xE0\x80\xAF",     // overlong slash
        "\xED\xA0\x80",     // UTF-16 surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xFF",
    };
    for (const char* text : cases) {
        EXPECT_THROW(detail::utf8ToUtf16(text), std::invalid_argument) << text;
    }
}

// One call that must fail. The expected exception is stored as an enum because EXPECT_THROW needs
// a type at compile time; the switch in the test turns one into the other.
struct BadCall {
    const char* name;
    Format format;
    std::function<void(Worksheet&)> call;
    enum { OutOfRange, InvalidArgument, LengthError } error;
};

class BadWorksheetCall : public ::testing::TestWithParam<BadCall> {};

// The three exception types are siblings under std::logic_error, so throwing one of them cannot
// satisfy a case that expects another. The sheet is new for each case, which leaves the bad call
// as the only write.
TEST_P(BadWorksheetCall, Throws) {
    const BadCall& bad = GetParam();
    auto book = createWorkbook(bad.format);
    Worksheet& sheet = book->addWorksheet("Folha");
    switch (bad.error) {
    case BadCall::OutOfRange:
        EXPECT_THROW(bad.call(sheet), std::out_of_range);
        break;
    case BadCall::InvalidArgument:
        EXPECT_THROW(bad.call(sheet), std::invalid_argument);
        break;
    case BadCall::LengthError:
        EXPECT_THROW(bad.call(sheet), std::length_error);
        break;
    }
}

// These constants stand at namespace scope so that the lambdas below can use them without
// capturing anything.
const CellFormat kDate{.numberFormat = "dd/mm/yyyy"};
const local_days kNewYear2024{year{2024} / January / 1};
// This is serial 60, one day before the first date that is accepted.
const local_days kLastFebruaryDay1900{year{1900} / February / 28};
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rows and columns count from zero, so the first refused index equals the size of the sheet: 65536
// rows by 256 columns for .xls, 1048576 by 16384 for .xlsx. The case names become part of the test
// names and must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadWorksheetCall,
    ::testing::Values(
        BadCall{"NegativeRow", Format::Xlsx, [](Worksheet& s) { s.writeNumber(-1, 0, 1); },
                BadCall::OutOfRange},
        BadCall{"XlsRowPastLimit", Format::Xls, [](Worksheet& s) { s.writeBlank(65536, 0); },
                BadCall::OutOfRange},
        BadCall{"XlsColumnPastLimit", Format::Xls, [](Worksheet& s) { s.writeText(0, 256, "x"); },
                BadCall::OutOfRange},
        BadCall{"XlsxRowPastLimit", Format::Xlsx,
                [](Worksheet& s) { s.writeNumber(1048576, 0, 1); }, BadCall::OutOfRange},
        BadCall{"XlsxColumnPastLimit", Format::Xlsx,
                [](Worksheet& s) { s.writeNumber(0, 16384, 1); }, BadCall::OutOfRange},
        BadCall{"WidthColumnPastLimit", Format::Xls,
                [](Worksheet& s) { s.setColumnWidth(256, 10); }, BadCall::OutOfRange},
        BadCall{"ZeroWidth", Format::Xls, [](Worksheet& s) { s.setColumnWidth(0, 0); },
                BadCall::InvalidArgument},
        BadCall{"WidthAbove255", Format::Xlsx, [](Worksheet& s) { s.setColumnWidth(0, 255.5); },
                BadCall::InvalidArgument},
        BadCall{"NaN", Format::Xls, [](Worksheet& s) { s.writeNumber(0, 0, kNaN); },
                BadCall::InvalidArgument},
        BadCall{"Infinity", Format::Xlsx, [](Worksheet& s) { s.writeNumber(0, 0, HUGE_VAL); },
                BadCall::InvalidArgument},
        BadCall{"DateWithoutFormat", Format::Xls,
                [](Worksheet& s) { s.writeDateTime(0, 0, kNewYear2024, {}); },
                BadCall::InvalidArgument},
        BadCall{
            "DateAsGeneral", Format::Xlsx,
            [](Worksheet& s) { s.writeDateTime(0, 0, kNewYear2024, {.numberFormat = "General"}); },
            BadCall::InvalidArgument},
        BadCall{"DateBefore1900March", Format::Xls,
                [](Worksheet& s) { s.writeDateTime(0, 0, kLastFebruaryDay1900, kDate); },
                BadCall::OutOfRange},
        BadCall{
            "NumberFormatPast255", Format::Xls,
            [](Worksheet& s) { s.writeNumber(0, 0, 1, {.numberFormat = std::string(256, '0')}); },
            BadCall::InvalidArgument},
        BadCall{"InvalidUtf8", Format::Xlsx, [](Worksheet& s) { s.writeText(0, 0, "caf\xE9"); },
                BadCall::InvalidArgument},
        BadCall{"TextPast32767", Format::Xls,
                [](Worksheet& s) { s.writeText(0, 0, std::string(32768, 'x')); },
                BadCall::LengthError},
        // 16384 emoji are 32768 UTF-16 units: one too many for Excel.
        BadCall{"TextPast32767Utf16Units", Format::Xlsx,
                [](Worksheet& s) {
                    // A limit counted in code points would see 16384 here and let the text
                    // through; this case fails unless UTF-16 units are counted.
                    std::string text;
                    for (int i = 0; i < 16384; ++i) {
                        text += "😀";
                    }
                    s.writeText(0, 0, text);
                },
                BadCall::LengthError}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WorksheetName, FollowsExcelRules) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Pedidos", true},
        {"São Paulo", true},
        {"Vendas 2024 (março)", true},
        {"1234567890123456789012345678901", true},
        // 31 characters in 62 bytes
        {"ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ", true},
        {"", false},
        {"12345678901234567890123456789012", false},
        {"a/b", false},
        {"a\\b", false},
        {"a:b", false},
        {"a*b", false},
        {"a?b", false},
        {"[a]", false},
        {"'a", false},
        {"a'", false},
        {"caf\xE9", false},
    };
    for (const auto format : {Format::Xls, Format::Xlsx}) {
        for (const auto& c : cases) {
            // A workbook per name keeps the uniqueness rule out of the way, so a refusal can only
            // come from the name itself.
            auto book = createWorkbook(format);
            if (c.accepted) {
                EXPECT_NO_THROW(book->addWorksheet(c.name)) << c.name;
            } else {
                EXPECT_THROW(book->addWorksheet(c.name), std::invalid_argument) << c.name;
            }
        }
    }
}

// Case is ignored beyond ASCII too, since Ç matches ç and Ã matches ã, but accents still count:
// "Acao" is a different name. The last call also shows that a refused name leaves the workbook
// usable.
TEST(WorksheetName, MustBeUniqueIgnoringCase) {
    auto book = createWorkbook(Format::Xls);
    book->addWorksheet("Ação");
    EXPECT_THROW(book->addWorksheet("AÇÃO"), std::invalid_argument);
    EXPECT_THROW(book->addWorksheet("ação"), std::invalid_argument);
    EXPECT_NO_THROW(book->addWorksheet("Acao"));
}

class SaveFailure : public TempFolderTest, public ::testing::WithParamInterface<Format> {};

// A place the file cannot be written to, and the reason the system gives.
struct Unwritable {
    const char* name;
    std::errc reason;
    // The path to save to, made in `folder`; empty when the machine cannot provoke it.
    std::function<std::filesystem::path(const std::filesystem::path& folder,
                                        const std::string& extension)>
        place;
};

const Unwritable kUnwritable[] = {
    {"MissingFolder", std::errc::no_such_file_or_directory,
     [](const auto& folder, const auto& extension) {
         return folder / "nao_existe" / ("lista" + extension);
     }},
    {"FolderInPlaceOfTheFile", std::errc::is_a_directory,
     [](const auto& folder, const auto& extension) {
         const auto path = folder / ("lista" + extension);
         // A folder takes the very name the file should have, so the path exists but cannot be
         // opened for writing.
         std::filesystem::create_directory(path);
         return path;
     }},
    {"NameTooLong", std::errc::filename_too_long,
     [](const auto& folder, const auto& extension) {
         // A Linux file name usually holds at most 255 bytes, so 300 letters are too many even
         // before the extension is added.
         return folder / (std::string(300, 'a') + extension);
     }},
    // Every write to /dev/full fails with "no space left".
    {"FullDisk", std::errc::no_space_on_device,
     [](const auto& folder, const auto& extension) {
         const auto path = folder / ("cheio" + extension);
         std::error_code error;
         // The link gives the device a name with the right extension inside the temporary folder.
         // The overload with an error code is used so that a machine without links or without
         // /dev/full leads to a skipped test and not to an exception.
         std::filesystem::create_symlink("/dev/full", path, error);
         return error || ::access("/dev/full", W_OK) != 0 ? std::filesystem::path() : path;
     }},
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Unwritable. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Unwritable& unwritable, std::ostream* out) { *out << unwritable.name; }

class WriteFailures : public TempFolderTest,
                      public ::testing::WithParamInterface<std::tuple<Format, Unwritable>> {};

// The error names the file and the system's reason, and nothing reaches standard error (the
// .xlsx library prints its own failures there).
TEST_P(WriteFailures, RaiseTheReasonAndPrintNothing) {
    const auto& [format, unwritable] = GetParam();
    const auto path = unwritable.place(folder(), extensionOf(format));
    if (path.empty())
        GTEST_SKIP() << "/dev/full is not writable here";
    auto book = createWorkbook(format);
    book->addWorksheet("Folha").writeText(0, 0, "x");
    ::testing::internal::CaptureStderr();
    // The exception is caught by hand because its path, reason and message are examined. Capturing
    // begins only after the sheet is filled, so what is captured comes from save(). The skip above
    // has to happen before that point, or the capture would stay open.
    try {
        book->save(path);
        ADD_FAILURE() << "save() did not throw";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.reason(), std::make_error_code(unwritable.reason)) << error.what();
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::error_code ignored;
    // The test asks for a regular file, not for mere existence, because the folder and the link
    // made by two of the cases are still there. The overload with an error code matters for the
    // overlong name, where the other one would throw.
    EXPECT_FALSE(std::filesystem::is_regular_file(path, ignored));
}

// Two formats by four places make eight tests, each named by the format followed by the place.
INSTANTIATE_TEST_SUITE_P(Cases, WriteFailures,
                         ::testing::Combine(::testing::Values(Format::Xls, Format::Xlsx),
                                            ::testing::ValuesIn(kUnwritable)),
                         [](const auto& test) {
                             return nameOf(std::get<0>(test.param)) + std::get<1>(test.param).name;
                         });

class CellOrder : public TempFolderTest {};

// Cells written in any order, one of them twice, make the same .xls as the same cells written
// once each in row-major order: the file holds each cell once, in its place, with its last
// content, and the sheet's extent is that of the cells.
TEST_F(CellOrder, AnyWritingOrderMakesTheSameFile) {
    // Returns the bytes of the saved file, so equality covers everything in it and not just the
    // cell values.
    auto save = [&](const std::string& name, const std::function<void(Worksheet&)>& write) {
        auto book = createWorkbook(Format::Xls);
        write(book->addWorksheet("Folha"));
        book->save(folder() / name);
        return zenta::test::readFile(folder() / name);
    };
    const std::string rowMajor = save("linhas.xls", [](Worksheet& s) {
        s.writeText(1, 2, "B");
        s.writeText(1, 5, "D");
        s.writeNumber(2, 4, 7);
        s.writeDateTime(3, 1, kNewYear2024, kDate);
        s.writeText(3, 5, "B");
    });
    // Six writes leave five cells, because the 3 at row 2, column 4 is later replaced by 7. Both
    // orders write "B" before "D", so the order of distinct strings is left to the
    // column-by-column test.
    const std::string anyOrder = save("qualquer.xls", [](Worksheet& s) {
        s.writeText(3, 5, "B");
        s.writeNumber(2, 4, 3);
        s.writeDateTime(3, 1, kNewYear2024, kDate);
        s.writeText(1, 5, "D");
        s.writeText(1, 2, "B");
        s.writeNumber(2, 4, 7);
    });
    EXPECT_EQ(anyOrder, rowMajor);
}

// A sheet written column by column goes back hundreds of cells at a time, further than the
// few a row's late cell goes back: its cells are put in order when it is saved, a cell written
// twice keeping its last content.
TEST_F(CellOrder, ColumnByColumnMakesTheSameFileAsRowByRow) {
    // Each new column jumps from row 299 back to row 0. The texts are all different and arrive in
    // another order than row by row, so equal files also require that the order of stored strings
    // does not follow the order of writing.
    constexpr int kRows = 300;
    constexpr int kColumns = 4;
    auto save = [&](const std::string& name, bool byColumn) {
        auto book = createWorkbook(Format::Xls);
        Worksheet& sheet = book->addWorksheet("Folha");
        // The two loops swap roles: by column the second text written is R1C0, by row it is R0C1.
        for (int outer = 0; outer < (byColumn ? kColumns : kRows); ++outer)
            for (int inner = 0; inner < (byColumn ? kRows : kColumns); ++inner) {
                const int row = byColumn ? inner : outer;
                const int column = byColumn ? outer : inner;
                sheet.writeText(row, column,
                                "R" + std::to_string(row) + "C" + std::to_string(column));
            }
        if (byColumn)
            sheet.writeNumber(150, 0, 1); // replaced by the text below
        // Both runs write this. By column it turns the number back into the text that was there
        // first; by row it repeats a text already in place, which must change nothing.
        sheet.writeText(150, 0, "R150C0");
        book->save(folder() / name);
        return zenta::test::readFile(folder() / name);
    };
    EXPECT_EQ(save("colunas.xls", true), save("linhas.xls", false));
}

// The refusal must leave no file behind, not even an empty one.
TEST_P(SaveFailure, WorkbookWithoutSheetIsRefused) {
    auto book = createWorkbook(GetParam());
    const auto path = folder() / ("vazio" + extensionOf(GetParam()));
    EXPECT_THROW(book->save(path), std::logic_error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveFailure, ::testing::Values(Format::Xls, Format::Xlsx),
                         [](const auto& test) { return nameOf(test.param); });

} // namespace
} // namespace zenta::workbook::testing
