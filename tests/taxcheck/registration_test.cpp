/*
 * Checks the text functions that turn a manager's answer into a registration record, without
 * database or network. They build on one another: tags are cut out of the XML by plain text
 * search, entities are decoded, and fillFromRegistrationBlock puts the pieces into a TXMLCadastro.
 * Line splitting and the conversion to UTF-8 are tested apart from that. The table tests take
 * their rows from arrays, so a new case is one more row.
 */
#include "taxcheck/core/registration.h"
#include "tests/support/table_cases.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

// An absent tag and an empty element both expect an empty text, so callers cannot tell them apart.
struct TagCase {
    const char* name;
    const char* tag;
    const char* xml;
    const char* expected;
};

class GetValueTagText : public testing::TestWithParam<TagCase> {};

TEST_P(GetValueTagText, BetweenTheFirstOpeningAndTheFirstClosingTag) {
    // The two tags are searched separately from the start: in "</x><x>1</x>" the first closing tag
    // is at 0 and the opening one at 4, so nothing lies between them.
    EXPECT_EQ(GetValueTag(GetParam().tag, GetParam().xml), GetParam().expected);
}

// Row names must stay distinct after RowName has replaced blanks and punctuation by "_", because
// GoogleTest refuses duplicate test names.
INSTANTIATE_TEST_SUITE_P(
    Table, GetValueTagText,
    testing::ValuesIn(std::vector<TagCase>{
        {"simple", "cStat", "<a><cStat>111</cStat></a>", "111"},
        {"first of several", "IE", "<IE>1</IE><IE>2</IE>", "1"},
        {"longer names are other tags", "IE", "<IEUnica>9</IEUnica><IE>1</IE>", "1"},
        {"no opening", "cSit", "<a>1</cSit>", ""},
        {"no closing", "cSit", "<cSit>1", ""},
        {"closing before opening", "x", "</x><x>1</x>", ""},
        {"empty element", "xCpl", "<xCpl></xCpl>", ""},
        {"attributes are not matched", "infCad", "<infCad id=\"1\">a</infCad>", ""},
        {"nested block", "infCad", "<r><infCad><IE>1</IE></infCad></r>", "<IE>1</IE>"},
        {"case matters", "cstat", "<cStat>111</cStat>", ""},
    }),
    test::RowName());

TEST(FindString, CaseSensitive) {
    EXPECT_TRUE(FindString("EXCEPTION", "java.EXCEPTION"));
    EXPECT_FALSE(FindString("EXCEPTION", "java.Exception"));
}

struct EntityCase {
    const char* name;
    const char* input;
    const char* expected;
};

class DecodeHtmlEntities : public testing::TestWithParam<EntityCase> {};

TEST_P(DecodeHtmlEntities, NamedAndNumericReferences) {
    // One pass over the input: "&amp;amp;" gives "&amp;", not "&". References that name no
    // character, such as code 0 or the surrogate D800, stay as written.
    EXPECT_EQ(decodeHtmlEntities(GetParam().input), GetParam().expected);
}

// The no-break space literal is split before "b", which is a hexadecimal digit and would otherwise
// be read as part of the \xA0 escape.
INSTANTIATE_TEST_SUITE_P(Table, DecodeHtmlEntities,
                         testing::ValuesIn(std::vector<EntityCase>{
                             {"xml ampersand", "A &amp; B", "A & B"},
                             {"latin letters", "S&atilde;o Jo&atilde;o", "São João"},
                             {"upper case letters", "&Ccedil;&Aacute;&Uacute;&ecirc;", "ÇÁÚê"},
                             {"xml specials", "&lt;&gt;&quot;&apos;", "<>\"'"},
                             {"numeric references", "&#231;&#xE3;&#X41;", "çãA"},
                             {"no-break space", "a&nbsp;b",
                              "a\xC2\xA0"
                              "b"},
                             {"euro sign", "&euro;10", "€10"},
                             {"decoded once", "&amp;amp;", "&amp;"},
                             {"bare ampersands", "AT&T e M&M;S", "AT&T e M&M;S"},
                             {"unknown and invalid references", "&naoexiste; &#0; &#xD800; &#12x;",
                              "&naoexiste; &#0; &#xD800; &#12x;"},
                             {"ampersand at the end", "fim &", "fim &"},
                         }),
                         test::RowName());

TEST(CepHyphen, BeforeTheSixthCharacter) {
    EXPECT_EQ(withCepHyphen("30110010"), "30110-010");
    // The hyphen goes in after five characters whatever follows, so nine digits give 5 + 4; with
    // five or fewer there is no sixth character and the text is unchanged.
    EXPECT_EQ(withCepHyphen("301100101"), "30110-0101");
    EXPECT_EQ(withCepHyphen("123456"), "12345-6");
    EXPECT_EQ(withCepHyphen("12345"), "12345");
    EXPECT_EQ(withCepHyphen(""), "");
}

TEST(RegistrationBlock, FieldsAndTheirDecoding) {
    const std::string block =
        "<IE>0620012340081</IE><CNPJ>12345678000195</CNPJ><UF>MG</UF><cSit>0</cSit>"
        "<xNome>A &amp; B</xNome><xFant>F&eacute;</xFant><xRegApur>SIMPLES</xRegApur>"
        "<CNAE>4711302</CNAE><ender><xLgr>RUA 1</xLgr><nro>S/N</nro><xCpl></xCpl>"
        "<xBairro>CENTRO</xBairro><cMun>3106200</cMun><CEP>30.110-010</CEP></ender>";
    TXMLCadastro digits;
    // Set beforehand to show that filling from a block leaves the XML field alone.
    digits.XML = "kept";
    // With true the CEP is reduced to its digits, 30.110-010 becoming 30110010; with false, below,
    // it keeps its punctuation.
    fillFromRegistrationBlock(digits, block, true);
    EXPECT_EQ(digits.XML, "kept");
    EXPECT_EQ(digits.SituacaoCadastro, "0");
    EXPECT_EQ(digits.Nome, "A & B");
    EXPECT_EQ(digits.Fantasia, "Fé");
    EXPECT_EQ(digits.CNPJ, "12345678000195");
    EXPECT_EQ(digits.IE, "0620012340081");
    EXPECT_EQ(digits.Endereco, "RUA 1"); // no ", " for an empty complement
    EXPECT_EQ(digits.Numero, "S/N");
    EXPECT_EQ(digits.Bairro, "CENTRO");
    EXPECT_EQ(digits.Cidade, ""); // no xMun: the caller looks cMun up
    EXPECT_EQ(digits.CEP, "30110010");
    EXPECT_EQ(digits.UF, "MG");
    EXPECT_EQ(digits.RegimeApuracao, "SIMPLES");
    EXPECT_EQ(digits.CNAE, "4711302");

    TXMLCadastro asSent;
    fillFromRegistrationBlock(asSent, block, false);
    EXPECT_EQ(asSent.CEP, "30.110-010");
}

// Not a round trip: CR, LF and CRLF all end a line, and joining writes CRLF after the last line
// too, so "a\r\nb" comes back as "a\r\nb\r\n". A break at the end of the text starts no further
// line.
TEST(TextLines, SplitAsAStringListAndJoinedWithCrLf) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        std::string joined;
    };
    const Case cases[] = {
        {"empty", "", {}, ""},
        {"one line", "<a/>", {"<a/>"}, "<a/>\r\n"},
        {"line feeds", "a\nb\n", {"a", "b"}, "a\r\nb\r\n"},
        {"crlf", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"bare cr", "a\rb", {"a", "b"}, "a\r\nb\r\n"},
        {"blank line kept", "a\n\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"only a break", "\n", {""}, "\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textLines(c.text), c.lines) << c.name;
        EXPECT_EQ(joinLines(textLines(c.text)), c.joined) << c.name;
    }
}

// Text that is valid UTF-8 passes unchanged; otherwise the bytes are taken one by one as Latin-1,
// so the three bytes ED A0 80 become three characters.
TEST(AnswerAsUtf8, LatinOneBodiesAreConverted) {
    EXPECT_EQ(answerAsUtf8("S\xE3o Jos\xE9"), "São José");
    EXPECT_EQ(answerAsUtf8("São José"), "São José");
    EXPECT_EQ(answerAsUtf8("\xC3"), "Ã");                         // a lone lead byte is not UTF-8
    EXPECT_EQ(answerAsUtf8("\xED\xA0\x80"), "í\xC2\xA0\xC2\x80"); // nor is a surrogate
}

} // namespace
} // namespace zenta
