// The code page of the route planners' files, both ways: one row per kind of text.

#include "host/core/cp1252.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

struct CodePageCase {
    const char* name;
    std::string utf8;
    std::string bytes;
    friend void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }
};

auto caseName = [](const auto& row) { return std::string(row.param.name); };

// Texts the code page holds: written and read back unchanged.
class Windows1252 : public testing::TestWithParam<CodePageCase> {};

TEST_P(Windows1252, EncodesAndDecodes) {
    EXPECT_TRUE(isValidUtf8(GetParam().utf8));
    EXPECT_EQ(toWindows1252(GetParam().utf8), GetParam().bytes);
    EXPECT_EQ(fromWindows1252(GetParam().bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Windows1252,
    testing::Values(
        CodePageCase{"Ascii", "AV BRASIL, 100", "AV BRASIL, 100"},
        CodePageCase{"ControlsPass", std::string("a\tb\0c", 5), std::string("a\tb\0c", 5)},
        CodePageCase{"Latin1Letters", "JOÃO Ç ú ÿ São", "JO\xC3O \xC7 \xFA \xFF S\xE3o"},
        CodePageCase{"NoBreakSpaceAndDegree", "\u00A0\u00BA", "\xA0\xBA"},
        CodePageCase{"EuroAndQuotes", "€ “x” ‘y’ – — … ™",
                     "\x80 \x93x\x94 \x91y\x92 \x96 \x97 \x85 \x99"},
        CodePageCase{"HighBlockLetters", "Š š Ž ž Œ œ Ÿ ƒ ˆ ˜",
                     "\x8A \x9A \x8E \x9E \x8C \x9C \x9F \x83 \x88 \x98"},
        CodePageCase{"UndefinedBytesKeepTheirControls", "\u0081\u008D\u008F\u0090\u009D",
                     "\x81\x8D\x8F\x90\x9D"}),
    caseName);

// Texts the code page cannot hold: each character it lacks, or each byte that is not UTF-8,
// becomes one question mark on the way to the file.
class Windows1252Loss : public testing::TestWithParam<CodePageCase> {};

TEST_P(Windows1252Loss, MarksEachLostCharacter) {
    EXPECT_EQ(toWindows1252(GetParam().utf8), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Windows1252Loss,
    testing::Values(CodePageCase{"OtherC1ControlsAreLost", "\u0080\u0085", "??"},
                    CodePageCase{"LatinExtendedIsLostNotApproximated", "Āă ł", "?? ?"},
                    CodePageCase{"CjkAndEmojiOneMarkPerCharacter", "a中b😀c", "a?b?c"},
                    CodePageCase{"StrayContinuationByte",
                                 "a\x80"
                                 "b",
                                 "a?b"},
                    CodePageCase{"TruncatedSequenceAtEnd", "ab\xC3", "ab?"},
                    CodePageCase{"OverlongSlash", "\xC0\xAF", "??"},
                    CodePageCase{"Surrogate", "\xED\xA0\x80", "???"},
                    CodePageCase{"BeyondUnicode", "\xF4\x90\x80\x80", "????"}),
    caseName);

// What counts as UTF-8 is what toWindows1252 reads as characters rather than as marks.
TEST(Utf8Validity, RefusesWhatTheEncoderMarks) {
    const struct {
        const char* name;
        std::string text;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"four byte character", "a\xF0\x9F\x98\x80", true},
        {"last code point", "\xF4\x8F\xBF\xBF", true},
        {"stray continuation byte", "a\x80", false},
        {"truncated sequence at end", "ab\xC3", false},
        {"lead without continuation", "\xC3(", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond unicode", "\xF4\x90\x80\x80", false},
        {"latin1 byte", "S\xE3o", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.name;
}

// Every byte reads as one character and writes back as itself.
TEST(Windows1252Bytes, EveryByteComesBackUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(toWindows1252(fromWindows1252(all)), all);
}

} // namespace
} // namespace zenta
