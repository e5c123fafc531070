// The return files' lines read apart from the database: line breaks, numbers, dates, PathFind's
// columns and Roadnet's fields.

#include "returns/core/return_file.h"
#include "returns/core/route_files.h"
#include "tests/returns/returns_fixture.h"
#include "tests/support/table_cases.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zenta::returns {
namespace {

using test::fixedLine;
using test::pathFindHeader;
using test::pathFindMonitoringStop;
using test::pathFindStop;

// File contents and the lines they must split into; the name labels the row in the test output.
struct SplitCase {
    const char* name;
    std::string contents;
    std::vector<std::string> lines;
};

class SplitLines : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, TheWayWindowsFilesEnd) {
    EXPECT_EQ(splitLines(GetParam().contents), GetParam().lines);
}

// A break ends a line and does not open another, so "a\r\nb\r\n" gives two lines, while
// "a\r\n\r\n" gives "a" and one empty line. Blank lines are kept because error messages count
// lines. A CR without LF is ordinary text.
INSTANTIATE_TEST_SUITE_P(Table, SplitLines,
                         testing::ValuesIn(std::vector<SplitCase>{
                             {"empty", "", {}},
                             {"crlf", "a\r\nb\r\n", {"a", "b"}},
                             {"lf", "a\nb\n", {"a", "b"}},
                             {"mixed", "a\r\nb\nc", {"a", "b", "c"}},
                             {"no final break", "a\r\nb", {"a", "b"}},
                             {"blank line inside", "a\r\n\r\nb\r\n", {"a", "", "b"}},
                             {"blank last line", "a\r\n\r\n", {"a", ""}},
                             {"lone cr stays in the line", "a\rb\r\n", {"a\rb"}},
                         }),
                         test::RowName());

TEST(ReturnFile, ReadsBytesUnchangedAndNamesMissingFiles) {
    test::TempDir dir;
    // The byte E7 followed by a CR is not valid UTF-8, so any conversion while reading would show
    // up as a difference. The two kinds of line break test that contents stay raw while lines are
    // split.
    const std::string raw = "HEADER\xe7\r\nsecond\n";
    { std::ofstream(dir / "r.txt", std::ios::binary) << raw; }
    // The stream above was a temporary, closed at the end of its statement, so the bytes are
    // already in the file.
    const ReturnFile file = readReturnFile(dir / "r.txt");
    EXPECT_EQ(std::string(file.contents.begin(), file.contents.end()), raw);
    EXPECT_EQ(file.lines, (std::vector<std::string>{"HEADER\xe7", "second"}));
    EXPECT_THROW(readReturnFile(dir / "missing.txt"), ReturnFileError);
    EXPECT_EQ(fileNameOf(dir / "r.txt"), "r.txt");
}

// Gives the refusal's text, or "read" when the file is accepted, so that an unexpected success
// shows up as a plain text mismatch.
std::string refusal(const std::filesystem::path& file, std::uintmax_t largest) {
    try {
        readReturnFile(file, largest);
    } catch (const ReturnFileError& e) {
        return e.what();
    }
    return "read";
}

// What is not a return file is refused with a sentence that says why, before it is taken whole
// into memory.
TEST(ReturnFile, RefusesFoldersOversizedFilesAndEndlessLines) {
    test::TempDir dir;
    // A folder gets its own sentence, whatever the size limit passed.
    EXPECT_EQ(refusal(dir.path(), 1024),
              "O caminho " + dir.path().string() + " é uma pasta, não um arquivo de retorno.");

    { std::ofstream(dir / "grande.txt", std::ios::binary) << std::string(3 * 1024 * 1024, 'x'); }
    // The limit passed in, 2 * 1024 * 1024 bytes, is what the message states as 2 MB; the file
    // itself has 3 MB.
    EXPECT_EQ(refusal(dir / "grande.txt", 2 * 1024 * 1024),
              "O arquivo " + (dir / "grande.txt").string() +
                  " passa de 2 MB, o maior arquivo de retorno aceito (ajuste [returns] "
                  "max_file_megabytes se ele estiver correto).");

    {
        // The inner block closes the stream before the file is read; otherwise part of the line
        // could still be in its buffer.
        std::ofstream out(dir / "linha.txt", std::ios::binary);
        out << "HEADER\r\n" << std::string(kMaiorLinha + 1, '0');
    }
    EXPECT_EQ(refusal(dir / "linha.txt", kMaiorArquivoPadrao),
              "Linha 2 do arquivo " + (dir / "linha.txt").string() +
                  " passa de 4 MB: não é um arquivo de retorno.");
    // A device that never ends stops at the line limit too.
    EXPECT_NE(refusal("/dev/zero", kMaiorArquivoPadrao).find("Linha 1 do arquivo /dev/zero"),
              std::string::npos);
    // Exactly at the limit is still a file.
    { std::ofstream(dir / "limite.txt", std::ios::binary) << std::string(1024, '\n'); }
    // 1024 line breaks are exactly 1024 bytes, so the size limit is inclusive. Each break ends an
    // empty line, which gives 1024 lines.
    EXPECT_EQ(readReturnFile(dir / "limite.txt", 1024).lines.size(), 1024u);
}

TEST(ReturnFile, NamesThatAreNotUtf8AreReadAsTheFilesCodePage) {
    // A lone E9 byte is not valid UTF-8 and is read as é from a single-byte code page. The next
    // case is already UTF-8 and must not be converted a second time.
    EXPECT_EQ(fileNameOf("/tmp/caf\xe9.txt"), "café.txt");
    EXPECT_EQ(fileNameOf("/tmp/café.txt"), "café.txt");
}

// A UTF-16 file's NUL bytes no longer cut the message short.
TEST(ReturnFile, UnprintableBytesAreShownEscaped) {
    try {
        // The length is given because a plain C string would end at the first NUL. The literal is
        // in two pieces because "\0" followed directly by "0" would be read as one octal escape.
        // The four bytes are 5, NUL, 0, NUL.
        parseNumber(std::string("5\0"
                                "0\0",
                                4));
        // Reached only when nothing was thrown, which would otherwise let the test pass unnoticed.
        FAIL() << "read as a number";
    } catch (const ReturnFileError& e) {
        // The inner NUL appears as \x00, followed by the digit 0. The final NUL is missing from
        // the text because control characters at the ends are trimmed first.
        EXPECT_EQ(std::string(e.what()), "'5\\x000' não é um valor numérico válido.");
    }
    // Control bytes become \x and two uppercase digits, while the two bytes C3 A9 form a valid é
    // and stay as they are. The length 7 counts the embedded NUL.
    EXPECT_EQ(printable(std::string("a\0b\x1b\x7f\xc3\xa9", 7)), "a\\x00b\\x1B\\x7Fé");
}

// The final CR goes as well, so a CR left at the end of a line does no harm to the last field.
TEST(ReturnFile, TrimsBlanksAndControls) { EXPECT_EQ(trimBlanks(" \t ABC \r"), "ABC"); }

struct NumberCase {
    const char* name;
    const char* text;
    std::optional<double> value; // nullopt: refused
};

class Numbers : public testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, UsePointAsDecimalSeparator) {
    const NumberCase& c = GetParam();
    // An absent value means that the text must be refused with ReturnFileError, not read as zero.
    if (c.value)
        EXPECT_DOUBLE_EQ(parseNumber(c.text), *c.value);
    else
        EXPECT_THROW(parseNumber(c.text), ReturnFileError);
}

// The whole text must be a number once the outer blanks are trimmed, so "12a" is refused instead
// of being read as 12. Hexadecimal is refused although C's strtod accepts it, and "1e999" is
// refused instead of becoming infinity. A comma is no decimal separator here; only Roadnet's
// distance allows one.
INSTANTIATE_TEST_SUITE_P(Table, Numbers,
                         testing::ValuesIn(std::vector<NumberCase>{
                             {"whole", "12", 12},
                             {"blanks around", " 12 ", 12},
                             {"decimal", "12.5", 12.5},
                             {"minus", "-3", -3},
                             {"plus", "+3", 3},
                             {"no integer digits", ".5", 0.5},
                             {"no fraction digits", "5.", 5},
                             {"exponent", "1e3", 1000},
                             {"leading zeros", "007", 7},
                             {"empty", "", std::nullopt},
                             {"blanks only", "   ", std::nullopt},
                             {"comma", "12,5", std::nullopt},
                             {"two points", "1.2.3", std::nullopt},
                             {"letter after", "12a", std::nullopt},
                             {"letter before", "a12", std::nullopt},
                             {"blank inside", "1 2", std::nullopt},
                             {"sign only", "-", std::nullopt},
                             {"point only", ".", std::nullopt},
                             {"exponent without digits", "1e", std::nullopt},
                             {"hexadecimal", "0x10", std::nullopt},
                             {"out of range", "1e999", std::nullopt},
                         }),
                         test::RowName());

TEST(ReturnFile, NumberRefusalNamesTheText) {
    try {
        parseNumber("12,5");
        FAIL();
    } catch (const ReturnFileError& e) {
        // The refused text is quoted in the message, which lets the user find it in the file.
        EXPECT_STREQ(e.what(), "'12,5' não é um valor numérico válido.");
    }
}

// A date text and the day it stands for, at midnight.
struct DateCase {
    const char* name;
    const char* text;
    std::optional<DateTime> value; // nullopt: refused
};

class Dates : public testing::TestWithParam<DateCase> {};

TEST_P(Dates, AreYearMonthDayAndMustExist) {
    const DateCase& c = GetParam();
    if (c.value)
        EXPECT_EQ(parseDate(c.text), *c.value);
    else
        EXPECT_THROW(parseDate(c.text), ReturnFileError);
}

// Months and days may have one digit, but the day must exist in the calendar: 29 February passes
// for 2024 and fails for 2023. Anything after the day is refused, a time of day included, and so
// are an empty part and the year 0.
INSTANTIATE_TEST_SUITE_P(Table, Dates,
                         testing::ValuesIn(std::vector<DateCase>{
                             {"padded", "2024-03-01", DateTime::fromParts(2024, 3, 1)},
                             {"unpadded", "2024-2-9", DateTime::fromParts(2024, 2, 9)},
                             {"leap day", "2024-02-29", DateTime::fromParts(2024, 2, 29)},
                             {"30 February", "2024-02-30", std::nullopt},
                             {"leap day of a common year", "2023-02-29", std::nullopt},
                             {"month 13", "2024-13-01", std::nullopt},
                             {"month 0", "2024-00-10", std::nullopt},
                             {"day 0", "2024-01-00", std::nullopt},
                             {"no day", "2024-01", std::nullopt},
                             {"slashes", "2024/01/01", std::nullopt},
                             {"trailing letter", "01-01-2024x", std::nullopt},
                             {"empty", "", std::nullopt},
                             {"with time", "2024-01-01 10:00", std::nullopt},
                             {"empty month", "2024--01", std::nullopt},
                             {"year 0", "0-01-01", std::nullopt},
                         }),
                         test::RowName());

TEST(ReturnFile, DateRefusalNamesTheText) {
    try {
        parseDate("2024-02-30");
        FAIL();
    } catch (const ReturnFileError& e) {
        // A day that does not exist is named as it was written, not moved on to 1 March.
        EXPECT_STREQ(e.what(), "'2024-02-30' não é uma data válida.");
    }
}

// The two flags are separate because a line can answer yes to both questions. A line with neither
// flag is a stop or a blank.
struct LineKindCase {
    const char* name;
    std::string line;
    bool header;
    bool polyline;
};

class PathFindLineKinds : public testing::TestWithParam<LineKindCase> {};

TEST_P(PathFindLineKinds, HeaderPolylineOrStop) {
    EXPECT_EQ(pathfind::isHeader(GetParam().line), GetParam().header);
    EXPECT_EQ(pathfind::isPolyline(GetParam().line), GetParam().polyline);
}

// HEADER must stand as a whole word, so "HEADERX" does not count, but blanks before it are
// allowed. POLY must be in capitals. A header whose plate is POLY passes both tests, so code that
// sorts lines has to ask isHeader first to read it as a header.
INSTANTIATE_TEST_SUITE_P(
    Table, PathFindLineKinds,
    testing::ValuesIn(std::vector<LineKindCase>{
        {"header", pathFindHeader("ABC-1234", "3", "120.5", "12.3"), true, false},
        {"header without blank", "HEADERX", false, false},
        {"header word only", "HEADER", true, false},
        {"indented header", " HEADER", true, false},
        {"header with POLY", pathFindHeader("POLY", "1", "1", "0"), true, true},
        {"polyline", "POLY   ABC-1234 _p~iF~ps|U", false, true},
        {"lowercase poly is a stop", "poly   xyz", false, false},
        {"stop", pathFindStop("ABC-1234", "1", "10", "101"), false, false},
        {"blank", "", false, false},
    }),
    test::RowName());

TEST(PathFindLines, HeaderFieldsByColumn) {
    const std::string line = pathFindHeader("ABC-1234", "12", "1234.56", "99.9");
    // Checks the helper's layout first: with a line of another length, the fields below would be
    // read from the wrong columns.
    ASSERT_EQ(line.size(), 90u);
    const auto header = pathfind::readHeader(line);
    EXPECT_EQ(header.placa, "ABC-1234");
    EXPECT_EQ(header.entregas, 12);
    EXPECT_DOUBLE_EQ(header.distancia, 1234.56);
    EXPECT_DOUBLE_EQ(header.pedagio, 99.9);
    // Every number is required: a short header misses its toll.
    EXPECT_THROW(pathfind::readHeader(line.substr(0, 83)), ReturnFileError);
    // Here the word and the plate are present but every number is blank, and blanks are not taken
    // as zero.
    EXPECT_THROW(pathfind::readHeader(fixedLine(90, {{1, "HEADER"}, {8, "X"}})), ReturnFileError);
}

TEST(PathFindLines, PolylineIsTheRestOfTheLineUntrimmed) {
    // The text starts right after the plate's field and one separator: of the two blanks after
    // ABC-1234, the second belongs to the result. The blanks at the end stay as well.
    EXPECT_EQ(pathfind::readPolyline("POLY   ABC-1234  abc def  "), " abc def  ");
    // A line that ends before the polyline's column gives an empty text and no error, unlike the
    // numbers of a header.
    EXPECT_EQ(pathfind::readPolyline("POLY"), "");
}

TEST(PathFindLines, PlainStopFieldsByColumn) {
    // The layout is passed by the caller; Plain and Monitoring lines hold their fields in
    // different columns.
    const auto stop = pathfind::readStop(
        pathFindStop("DEF 5678", "3", "123456789012345", "101", "-19.1234", "-43.5678"),
        pathfind::StopLayout::Plain);
    EXPECT_EQ(stop.placa, "DEF 5678");
    EXPECT_EQ(stop.ordemCarregamento, 3);
    // Fifteen digits are still below 2^53, about 9.007e15, so a double holds this customer code
    // exactly.
    EXPECT_EQ(stop.codigoCliente, 123456789012345.0);
    EXPECT_EQ(stop.pedido, 101);
    EXPECT_EQ(stop.latitude, "-19.1234");
    EXPECT_EQ(stop.longitude, "-43.5678");
    // Coordinates are texts: blanks give empty texts, which clear the stored ones.
    const auto blank = pathfind::readStop(pathFindStop("X", "1", "10", "101", "", ""),
                                          pathfind::StopLayout::Plain);
    EXPECT_EQ(blank.latitude, "");
    EXPECT_EQ(blank.longitude, "");
    // A blank line is no stop: its required numbers are missing, so it is refused and not skipped.
    EXPECT_THROW(pathfind::readStop("", pathfind::StopLayout::Plain), ReturnFileError);
    // The order is written with a letter O between the ones, and a single bad character refuses
    // the whole line.
    EXPECT_THROW(
        pathfind::readStop(pathFindStop("X", "1", "10", "1O1"), pathfind::StopLayout::Plain),
        ReturnFileError);
}

TEST(PathFindLines, MonitoringStopFieldsByColumn) {
    const std::string line = pathFindMonitoringStop("ROUTE-0001-ABCDEFGHIJKLMN", "GHI9J01", "12",
                                                    "10", "101", "R12345678", "POSTO CENTRAL");
    // The monitoring layout has 125 columns; the length is checked before any field, as for the
    // header.
    ASSERT_EQ(line.size(), 125u);
    const auto stop = pathfind::readStop(line, pathfind::StopLayout::Monitoring);
    EXPECT_EQ(stop.codigoRota, "R12345678");
    EXPECT_EQ(stop.idRoute, "ROUTE-0001-ABCDEFGHIJKLMN");
    // readIdRoute takes the route id from the same untouched line and must agree with readStop, so
    // a change of columns has to reach both.
    EXPECT_EQ(pathfind::readIdRoute(line), "ROUTE-0001-ABCDEFGHIJKLMN");
    EXPECT_EQ(stop.placa, "GHI9J01");
    EXPECT_EQ(stop.ordemCarregamento, 12);
    EXPECT_EQ(stop.codigoCliente, 10);
    EXPECT_EQ(stop.pedido, 101);
    EXPECT_EQ(stop.poi, "POSTO CENTRAL");
    // The call above passes no coordinates, so these two values come from the helper's defaults.
    EXPECT_EQ(stop.latitude, "-19.9191");
    EXPECT_EQ(stop.longitude, "-43.9386");
}

// The distance counts only for valid lines; refused ones leave it at 0 and it is never compared.
struct RoadnetCase {
    const char* name;
    std::string line;
    bool valid;
    double distance = 0;
};

class RoadnetLines : public testing::TestWithParam<RoadnetCase> {};

TEST_P(RoadnetLines, SixFieldsAndTheCommaRule) {
    const RoadnetCase& c = GetParam();
    // Returns early because the fields compared below exist only for a line that was read.
    if (!c.valid) {
        EXPECT_THROW(roadnet::readStop(c.line), ReturnFileError);
        return;
    }
    const auto stop = roadnet::readStop(c.line);
    // Apart from the distance, each valid row of the table must hold these same values: plate
    // ABC1234, sequence 1, 1 March 2024, order 101 and route 7. A new valid row with other values
    // would fail here.
    EXPECT_EQ(stop.placa, "ABC1234");
    EXPECT_DOUBLE_EQ(stop.distancia, c.distance);
    EXPECT_EQ(stop.sequencia, 1);
    EXPECT_EQ(stop.data, DateTime::fromParts(2024, 3, 1));
    EXPECT_EQ(stop.pedido, 101);
    EXPECT_EQ(stop.rota, 7);
}

// Only the distance accepts a comma, as in "12,5" for 12.5, and "1,2,5" is still no number.
// Sequence, order and route refuse it, even in "7,0". Six fields are required and later ones are
// ignored, so a final semicolon is harmless. Blanks around each field are trimmed.
INSTANTIATE_TEST_SUITE_P(Table, RoadnetLines,
                         testing::ValuesIn(std::vector<RoadnetCase>{
                             {"plain", "ABC1234;120;1;2024-03-01;101;7", true, 120},
                             {"comma in distance", "ABC1234;12,5;1;2024-03-01;101;7", true, 12.5},
                             {"point in distance", "ABC1234;12.5;1;2024-03-01;101;7", true, 12.5},
                             {"blanks around fields", " ABC1234 ; 12,5 ; 1 ; 2024-03-01 ; 101 ; 7 ",
                              true, 12.5},
                             {"more fields ignored", "ABC1234;1;1;2024-03-01;101;7;x;y", true, 1},
                             {"seventh field after ;", "ABC1234;1;1;2024-03-01;101;7;", true, 1},
                             {"comma in sequence", "ABC1234;1;1,5;2024-03-01;101;7", false},
                             {"comma in order", "ABC1234;1;1;2024-03-01;10,1;7", false},
                             {"comma in route", "ABC1234;1;1;2024-03-01;101;7,0", false},
                             {"two commas in distance", "ABC1234;1,2,5;1;2024-03-01;101;7", false},
                             {"30 February", "ABC1234;1;1;2024-02-30;101;7", false},
                             {"date with slashes", "ABC1234;1;1;01/03/2024;101;7", false},
                             {"five fields", "ABC1234;1;1;2024-03-01;101", false},
                             {"empty distance", "ABC1234;;1;2024-03-01;101;7", false},
                             {"blank line", "", false},
                         }),
                         test::RowName());

TEST(RoadnetLine, EmptyPlateIsRead) {
    // Reading does not refuse an empty plate, since it is only text; the numbers and the date
    // after it are still required.
    EXPECT_EQ(roadnet::readStop(";1;1;2024-03-01;101;7").placa, "");
}

} // namespace
} // namespace zenta::returns
