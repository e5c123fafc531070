// Files written here are read back by independent readers (xlrd for .xls, openpyxl for
// .xlsx) through dump_workbook.py; both formats must read back as the same lines.

#include "tests/workbook/test_support.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace zenta::workbook::testing {
namespace {

using namespace std::chrono;

// Runs each test once per format. The parameter picks the reader and the extension, while the
// expected lines do not depend on it.
class ReadBack : public TempFolderTest, public ::testing::WithParamInterface<Format> {
protected:
    std::filesystem::path file(const std::string& stem) const {
        return folder() / (stem + extensionOf(GetParam()));
    }
};

// Adds the surrounding quotes and escapes nothing, so the texts passed here contain no quotes or
// backslashes.
std::string asDumped(const std::string& text) { return "\"" + text + "\""; }

TEST_P(ReadBack, OrderWorkbookKeepsEveryValueFormatAndWidth) {
    const auto python = pythonWithReader(GetParam());
    // GTEST_SKIP returns from the test, which is what makes it valid to dereference python further
    // down.
    if (!python) {
        GTEST_SKIP() << missingReader(GetParam());
    }
    const CellFormat bold{.bold = true};
    const CellFormat date{.numberFormat = "dd/mm/yyyy"};
    const CellFormat dateTime{.numberFormat = "dd/mm/yyyy hh:mm:ss"};

    auto book = createWorkbook(GetParam());
    Worksheet& orders = book->addWorksheet("Pedidos");
    orders.setColumnWidth(0, 12);
    orders.setColumnWidth(1, 30);
    // Column index 3 is D. Column C gets no width, and the expected lines accordingly have none
    // for it.
    orders.setColumnWidth(3, 0.5);
    orders.writeText(0, 0, "Pedidos de venda", bold);
    const char* headers[] = {
        "Código", "Descrição", "Quantidade", "Preço", "Entrega", "Registo",
    };
    for (int column = 0; column < 6; ++column) {
        orders.writeText(1, column, headers[column], bold);
    }
    orders.writeText(2, 0, "AÇÚCAR");
    orders.writeText(2, 1, "São Paulo – “Açúcar União”");
    orders.writeNumber(2, 2, 12);
    orders.writeNumber(2, 3, 1234.5, {.numberFormat = "#,##0.00"});
    orders.writeDateTime(2, 4, local_days{year{2024} / March / 5}, date);
    // The last second of a day is the fraction 86399/86400; a loss of precision on the way could
    // bring it back as another second or as the next day.
    orders.writeDateTime(2, 5, local_days{year{2024} / December / 31} + 23h + 59min + 59s,
                         dateTime);
    orders.writeText(3, 0, "日本語 😀");
    orders.writeBlank(3, 1);
    orders.writeNumber(3, 2, 0.1);
    orders.writeNumber(3, 3, -0.000123);
    // A blank cell is a cell of its own with a format, so it reads back as bold and is not
    // dropped.
    orders.writeBlank(3, 4, bold);
    orders.writeDateTime(3, 5, local_days{year{1900} / March / 1} + 6h, dateTime);
    orders.writeNumber(4, 0, 99);
    // Replaces the number just written, so A5 must appear once, as text.
    orders.writeText(4, 0, "substituído");
    // An empty text reads back as a blank cell, the same as writeBlank.
    orders.writeText(4, 1, "");
    orders.writeNumber(4, 2, 123456789012.25);
    orders.writeNumber(4, 3, -42);

    Worksheet& customers = book->addWorksheet("Clientes");
    customers.setColumnWidth(0, 40);
    customers.writeText(0, 0, "Nome", bold);
    customers.writeText(1, 0, "Zé");
    // A name outside Latin-1 is stored in two-byte form in .xls.
    book->addWorksheet("Vazia – €");

    const auto path = file("pedidos");
    book->save(path);

    const Dump dump = dumpWorkbook(*python, path);
    ASSERT_EQ(dump.status, 0);
    // Within a sheet the widths come first, then the cells in row-major order. Names count from
    // one, so row 2, column 0 is A3. Whole numbers carry ".0" because they are read as floating
    // point, and the sheet without cells leaves only its own line.
    const std::vector<std::string> expected = {
        R"(sheet "Pedidos")",
        R"(width A 3254)",
        R"(width B 7862)",
        R"(width D 219)",
        R"(A1 text "Pedidos de venda" bold)",
        R"(A2 text "Código" bold)",
        R"(B2 text "Descrição" bold)",
        R"(C2 text "Quantidade" bold)",
        R"(D2 text "Preço" bold)",
        R"(E2 text "Entrega" bold)",
        R"(F2 text "Registo" bold)",
        R"(A3 text "AÇÚCAR")",
        R"(B3 text "São Paulo – “Açúcar União”")",
        R"(C3 number 12.0)",
        R"(D3 number 1234.5 format="#,##0.00")",
        R"(E3 date 2024-03-05 00:00:00 format="dd/mm/yyyy")",
        R"(F3 date 2024-12-31 23:59:59 format="dd/mm/yyyy hh:mm:ss")",
        R"(A4 text "日本語 😀")",
        R"(B4 blank)",
        R"(C4 number 0.1)",
        R"(D4 number -0.000123)",
        R"(E4 blank bold)",
        R"(F4 date 1900-03-01 06:00:00 format="dd/mm/yyyy hh:mm:ss")",
        R"(A5 text "substituído")",
        R"(B5 blank)",
        R"(C5 number 123456789012.25)",
        R"(D5 number -42.0)",
        R"(sheet "Clientes")",
        R"(width A 10422)",
        R"(A1 text "Nome" bold)",
        R"(A2 text "Zé")",
        R"(sheet "Vazia – €")",
    };
    EXPECT_TRUE(sameLines(dump.lines, expected));
}

// Enough text to need many CONTINUE records in .xls, with strings crossing record
// boundaries in both one-byte and two-byte form, and surrogate pairs near the seams.
TEST_P(ReadBack, LargeSharedStringTableSurvivesRecordSplits) {
    const auto python = pythonWithReader(GetParam());
    if (!python) {
        GTEST_SKIP() << missingReader(GetParam());
    }
    // The first four pieces must stay within Latin-1, since every third text draws on those alone.
    const std::vector<std::string> pieces = {"a", "Ç", "ú", "x", "€", "語", "😀", "9", " "};
    std::vector<std::string> texts;
    std::uint32_t generator = 12345;
    for (int i = 0; i < 1500; ++i) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same lengths
        // on every run. The upper bits are used because the low bits of such a generator repeat
        // quickly. Lengths run from 1 to 400 pieces.
        generator = generator * 1103515245u + 12345u;
        const std::size_t length = 1 + (generator >> 16) % 400;
        // Every third string stays within Latin-1 so the one-byte form is split as well.
        const std::size_t span = i % 3 == 0 ? 4 : pieces.size();
        // The leading number makes each text distinct, so sharing happens only where column B
        // repeats one on purpose.
        std::string text = std::to_string(i) + ":";
        for (std::size_t k = 0; k < length; ++k) {
            // 7 has no common factor with 4 or 9, so the step visits every piece in the span. For
            // i = 0 the indexes run 0, 3, 2, 1 and then start again.
            text += pieces[(k * 7 + i) % span];
        }
        texts.push_back(text);
    }
    // A .xls record holds at most 8224 bytes of data, so even in one-byte form this text needs
    // three or more records.
    texts.push_back(std::string(20000, 'L'));
    texts.push_back(std::string(32767, 'M'));
    std::string wide;
    // 16383 pairs are 32766 units, and the final "z" brings the text to exactly 32767, the longest
    // one allowed, now in two-byte form.
    for (int k = 0; k < 16383; ++k) {
        wide += "😀";
    }
    texts.push_back(wide + "z");

    auto book = createWorkbook(GetParam());
    Worksheet& sheet = book->addWorksheet("Textos");
    std::vector<std::string> expected = {R"(sheet "Textos")"};
    for (std::size_t row = 0; row < texts.size(); ++row) {
        const int r = static_cast<int>(row);
        sheet.writeText(r, 0, texts[row]);
        // A repeated string is stored once and referenced twice.
        sheet.writeText(r, 1, texts[row / 2]);
        expected.push_back("A" + std::to_string(row + 1) + " text " + asDumped(texts[row]));
        expected.push_back("B" + std::to_string(row + 1) + " text " + asDumped(texts[row / 2]));
    }
    const auto path = file("textos");
    book->save(path);

    const Dump dump = dumpWorkbook(*python, path);
    ASSERT_EQ(dump.status, 0);
    EXPECT_TRUE(sameLines(dump.lines, expected));
}

// How the dump prints a moment: "2024-03-05 14:30:00".
std::string dumpedTime(local_seconds when) {
    // floor goes to the earlier midnight even before 1970, so the remainder is never negative and
    // fits the two-digit fields. The explicit conversions below give snprintf the argument types
    // its format expects.
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{when - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

// Many thousand rows: the .xls allocation table spans several sectors.
TEST_P(ReadBack, TwentyThousandRows) {
    const auto python = pythonWithReader(GetParam());
    if (!python) {
        GTEST_SKIP() << missingReader(GetParam());
    }
    constexpr int kRows = 20000;
    const local_days start{year{2023} / January / 1};
    auto book = createWorkbook(GetParam());
    Worksheet& sheet = book->addWorksheet("Linhas");
    std::vector<std::string> expected = {R"(sheet "Linhas")"};
    for (int row = 0; row < kRows; ++row) {
        // Only 997 different texts occur in the 20000 rows, so most rows refer to a string that is
        // already stored.
        const std::string text = "Cliente " + std::to_string(row % 997);
        // Quarters are exact in binary, so Python prints them as short as written here.
        const double number = row * 0.25;
        // Row 7 holds 1.75, built as 7 / 4 = 1 followed by quarters[3]. std::to_string on the
        // double would give "1.750000" and not match.
        const char* quarters[] = {".0", ".25", ".5", ".75"};
        // The days repeat after 700 rows and cross 29 February 2024. The time moves on 37 seconds
        // per row and wraps at midnight: row 2336 gives 86432 seconds, which becomes 00:00:32.
        const local_seconds when = start + days{row % 700} + seconds{row * 37 % 86400};
        sheet.writeText(row, 0, text);
        sheet.writeNumber(row, 1, number);
        sheet.writeDateTime(row, 2, when, {.numberFormat = "dd/mm/yyyy hh:mm:ss"});

        const std::string name = std::to_string(row + 1);
        expected.push_back("A" + name + " text " + asDumped(text));
        expected.push_back("B" + name + " number " + std::to_string(row / 4) + quarters[row % 4]);
        expected.push_back("C" + name + " date " + dumpedTime(when) +
                           R"( format="dd/mm/yyyy hh:mm:ss")");
    }
    const auto path = file("linhas");
    book->save(path);

    const Dump dump = dumpWorkbook(*python, path);
    ASSERT_EQ(dump.status, 0);
    EXPECT_TRUE(sameLines(dump.lines, expected));
}

TEST_P(ReadBack, SavingOverAnExistingFileReplacesIt) {
    const auto python = pythonWithReader(GetParam());
    if (!python) {
        GTEST_SKIP() << missingReader(GetParam());
    }
    const auto path = file("lista");
    {
        auto big = createWorkbook(GetParam());
        Worksheet& sheet = big->addWorksheet("Antiga");
        for (int row = 0; row < 3000; ++row) {
            sheet.writeText(row, 0, "linha antiga " + std::to_string(row));
        }
        big->save(path);
    }
    // Must be read before the second save, which goes to the same path.
    const auto bigSize = std::filesystem::file_size(path);

    auto small = createWorkbook(GetParam());
    small->addWorksheet("Nova").writeText(0, 0, "única");
    small->save(path);

    // A reader may ignore bytes left over after the new content, so the size is compared as well
    // to show that the old file is really gone.
    EXPECT_LT(std::filesystem::file_size(path), bigSize);
    const Dump dump = dumpWorkbook(*python, path);
    ASSERT_EQ(dump.status, 0);
    const std::vector<std::string> expected = {R"(sheet "Nova")", R"(A1 text "única")"};
    EXPECT_TRUE(sameLines(dump.lines, expected));
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadBack, ::testing::Values(Format::Xls, Format::Xlsx),
                         [](const auto& test) { return nameOf(test.param); });

} // namespace
} // namespace zenta::workbook::testing
