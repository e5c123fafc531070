#include "host/core/text.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

struct ReplaceCase {
    const char* name;
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
};

TEST(ReplaceAll, ReplacesFromTheLeftWithoutRescanning) {
    const ReplaceCase cases[] = {
        {"overlapping", "aaa", "aa", "b", "ba"},
        {"replacement contains search", "ab", "a", "aa", "aab"},
        {"empty search", "abc", "", "x", "abc"},
        {"no occurrence", "abc", "z", "x", "abc"},
        {"case sensitive", "Abc", "a", "x", "Abc"},
        {"removal", "a.b.c", ".", "", "abc"},
        {"multibyte", "São Paulo", "ã", "a", "Sao Paulo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), c.expected) << c.name;
}

TEST(RemoveAccents, PlainLettersAndDroppedSpecials) {
    const struct {
        const char* text;
        bool dropSpecial;
        const char* expected;
    } cases[] = {
        {"AÇÚCAR & CIA.", true, "ACUCAR  CIA."},
        {"AÇÚCAR & CIA.", false, "ACUCAR & CIA."},
        {"áàãâä ÁÀÃÂÄ éè ÉÈ íì ÍÌ óòöõô ÓÒÖÕÔ úùü ÚÙÜ ç Ç ñ Ñ", false,
         "aaaaa AAAAA ee EE ii II ooooo OOOOO uuu UUU c C n N"},
        // Letters the planners take as they are pass through.
        {"ê Ê ë î û", true, "ê Ê ë î û"},
        {"<>!@#$%¨&*()_+={}[]?;:,|~^´æÆø£Øƒªº¿®½¼ßµþýÝ\"`", true, ""},
        {"Rua 7/B - D'Ávila, nº 10.", true, "Rua 7/B - D'Avila n 10."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveAccents(c.text, c.dropSpecial), c.expected) << c.text;
}

TEST(TextHelpers, SpacesReplaceCharCoalesce) {
    EXPECT_EQ(Spaces(-1), "");
    EXPECT_EQ(Spaces(0), "");
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(ReplaceChar("12/03/2024", "/", "-"), "12-03-2024");
    EXPECT_EQ(ReplaceChar("1.5", ".", ","), "1,5");
    EXPECT_EQ(Coalesce(Value{}, Value(2)), Value(2));
    EXPECT_EQ(Coalesce(Value("a"), Value(2)), Value("a"));
    EXPECT_EQ(Coalesce(Value(0), Value(2)), Value(0));
}

TEST(TextHelpers, CharacterCountsForFixedWidths) {
    EXPECT_EQ(characterCount("São"), 3u);
    EXPECT_EQ(leftCharacters("Ação", 2), "Aç");
    EXPECT_EQ(leftCharacters("ab", 5), "ab");
    EXPECT_EQ(upperCase("são joão ç"), "SÃO JOÃO Ç");
}

} // namespace
} // namespace zenta
