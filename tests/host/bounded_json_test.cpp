// The nesting cap of JSON read from outside: the bracket count that runs before any parsing,
// the typed refusal, and the two parse forms that the readers use in place of nlohmann's own.

#include "host/core/bounded_json.h"
#include "tests/support/hostile_json.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::kHostileDepth;
using test::nestedArrays;
using test::nestedObjects;

// Holds the nesting cap to its limit from three sides. A table of texts drives the bracket count
// alone, each row pairing a text and a limit with the expected verdict. The later tests drive the
// parse form that throws, then the forms that answer with a discarded value or a plain yes or no.
// The same builders of nested text serve them all, so counting and parsing are tried on both sides
// of one limit.
struct DepthCase {
    const char* name;
    // Called for its text when the row runs; a row gives a literal, a built string or a lambda
    // that builds the string.
    test::RowText text;
    // The deepest level still allowed, the limit itself included: "{}" passes with 1 and fails
    // with 0.
    std::size_t maxDepth;
    bool within;
};

class JsonDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(JsonDepth, CountsOnlyTheBracketsOutsideStrings) {
    const DepthCase& c = GetParam();
    EXPECT_EQ(jsonDepthWithin(c.text(), c.maxDepth), c.within);
}

// The lambda at the end turns each row's name into the test's name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonDepth,
    ::testing::Values(
        DepthCase{"ScalarHasNoLevel", "1", 0, true},
        DepthCase{"EmptyObjectIsOneLevel", "{}", 1, true},
        DepthCase{"EmptyObjectPastZero", "{}", 0, false},
        DepthCase{"SiblingsDoNotAddUp", "[[1],[2],{\"a\":3}]", 2, true},
        DepthCase{"ObjectsAndArraysCountAlike", R"({"a":[{"b":[1]}]})", 3, false},
        DepthCase{"BracketsInAStringDoNotCount", R"({"a":"[[[[{{{{"})", 1, true},
        DepthCase{"BracketsInANameDoNotCount", R"({"[[[[":1})", 1, true},
        DepthCase{"EscapedQuoteStaysInTheString", R"({"a":"\"[[[["})", 1, true},
        // The second quote ends the string: the escaped character was the backslash.
        DepthCase{"EscapedBackslashThenTheQuoteEnds", R"({"a":"\\","b":[[1]]})", 2, false},
        DepthCase{"UnicodeEscapeStaysInTheString", R"({"a":"\u005b[[","b":1})", 1, true},
        // Stray closings cannot bank depth for the openings after them.
        DepthCase{"StrayClosingsDoNotGoBelowZero", "]]]][[", 1, false},
        DepthCase{"UnclosedStringHidesTheRest", R"({"a":"[[[[)", 1, true},
        DepthCase{"AtTheLimit", nestedObjects(kJsonMaxDepth - 1), kJsonMaxDepth, true},
        DepthCase{"OnePastTheLimit", nestedObjects(kJsonMaxDepth), kJsonMaxDepth, false},
        DepthCase{"HostileObjects", [] { return nestedObjects(kHostileDepth); }, kJsonMaxDepth,
                  false},
        DepthCase{"HostileArrays", [] { return nestedArrays(kHostileDepth); }, kJsonMaxDepth,
                  false},
        // An answer cut short still counts what it opened.
        DepthCase{"HostileUnclosed", [] { return std::string(kHostileDepth, '['); }, kJsonMaxDepth,
                  false}),
    [](const auto& row) { return std::string(row.param.name); });

// The innermost object is a level of its own, so the builder adds one wrapper less than the limit:
// 255 around it for a limit of 256.
TEST(ParseBoundedJson, ReadsWhatNestsUpToTheLimit) {
    const auto parsed = parseBoundedJson(nestedObjects(kJsonMaxDepth - 1, R"({"id":"x"})"));
    const nlohmann::ordered_json* level = &parsed;
    // One step for each wrapper, ending at the innermost object; at() throws where a level is
    // missing, which fails the test.
    for (std::size_t n = 1; n < kJsonMaxDepth; ++n)
        level = &level->at("a");
    EXPECT_EQ(level->at("id"), "x");
    // Key order is kept: request bodies are read back as they were written.
    EXPECT_EQ(parseBoundedJson(R"({"z":1,"a":2})").dump(), R"({"z":1,"a":2})");
}

TEST(ParseBoundedJson, RefusesDeeperNestingWithItsOwnError) {
    try {
        (void)parseBoundedJson(nestedArrays(kHostileDepth));
        // Leaves the test when the call returns; without it a text that parsed would pass
        // unnoticed.
        FAIL() << "parsed";
    } catch (const JsonTooDeep& error) {
        EXPECT_STREQ(error.what(), "Resposta JSON com aninhamento acima de 256 níveis");
        EXPECT_EQ(error.maxDepth(), 256u);
    }
    // Three levels against a limit of 2: the message must carry the limit given to the call, not
    // the default.
    try {
        (void)parseBoundedJson("[[[1]]]", 2);
        FAIL() << "parsed";
    } catch (const JsonTooDeep& error) {
        EXPECT_STREQ(error.what(), "Resposta JSON com aninhamento acima de 2 níveis");
    }
}

// These texts stay within the limit ("[[1]" opens two levels), so the count lets them through and
// the parser's own error must reach the caller.
TEST(ParseBoundedJson, TextThatIsNoJsonFailsAsTheParserFailsIt) {
    EXPECT_THROW((void)parseBoundedJson("Internal Server Error"), nlohmann::json::parse_error);
    EXPECT_THROW((void)parseBoundedJson("[[1]"), nlohmann::json::parse_error);
    EXPECT_THROW((void)parseBoundedJson(""), nlohmann::json::parse_error);
}

TEST(ParseBoundedJson, DiscardedFormTakesBothFailuresAlike) {
    EXPECT_TRUE(parseBoundedJsonOrDiscarded(nestedObjects(kHostileDepth)).is_discarded());
    EXPECT_TRUE(parseBoundedJsonOrDiscarded("{\"a\":").is_discarded());
    EXPECT_TRUE(
        parseBoundedJsonOrDiscarded<nlohmann::json>(nestedArrays(kHostileDepth)).is_discarded());
    // The type asked for decides the key order: nlohmann::json sorts the names, while the default
    // form keeps them as written.
    const auto unordered = parseBoundedJsonOrDiscarded<nlohmann::json>(R"({"b":1,"a":[true]})");
    EXPECT_EQ(unordered.dump(), R"({"a":[true],"b":1})");
    EXPECT_EQ(parseBoundedJsonOrDiscarded(R"({"b":1,"a":[true]})").dump(), R"({"b":1,"a":[true]})");
}

TEST(ParseBoundedJson, AcceptanceRefusesDeepNestingAndBrokenText) {
    EXPECT_TRUE(acceptsBoundedJson(R"({"codigo":"1"})"));
    // Exactly at the limit is accepted and one level more is refused.
    EXPECT_TRUE(acceptsBoundedJson(nestedArrays(kJsonMaxDepth)));
    EXPECT_FALSE(acceptsBoundedJson(nestedArrays(kJsonMaxDepth + 1)));
    // Well-formed JSON, so only its depth can refuse it; the next text has no brackets, so only
    // the parser can.
    EXPECT_FALSE(acceptsBoundedJson(nestedObjects(kHostileDepth, R"({"codigo":"1"})")));
    EXPECT_FALSE(acceptsBoundedJson("<html>erro</html>"));
}

} // namespace
} // namespace zenta
