/*
 * Reads registration answers with plain text searches and prepares their text for storage and
 * display. fillFromRegistrationBlock fills a record by looking up each tag with GetValueTag and
 * passing the descriptive fields through decodeHtmlEntities. Around it stand helpers that turn an
 * answer into UTF-8, split it into lines and join it again. Nothing here keeps state between calls
 * apart from the entity table, which is built on first use and never changed.
 */
#include "taxcheck/core/registration.h"

#include "host/core/cp1252.h"
#include "host/core/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fmt/format.h>
#include <unordered_map>

namespace zenta {

namespace {

// Names are case-sensitive, as "Agrave" and "agrave" are different letters. The string_view keys
// are valid for good because they point at string literals.
const std::unordered_map<std::string_view, std::uint32_t>& namedEntities() {
    // HTML's Latin-1 names stand for U+00A0 to U+00FF in this order.
    static const std::array<std::string_view, 96> latin1 = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
        "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
        "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
        "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
        "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
        "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
        "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
        "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
        "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
        "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
        "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    static const std::unordered_map<std::string_view, std::uint32_t> table = [] {
        std::unordered_map<std::string_view, std::uint32_t> names = {
            {"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},
            {"apos", '\''},    {"euro", 0x20AC},   {"ndash", 0x2013}, {"mdash", 0x2014},
            {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"ldquo", 0x201C}, {"rdquo", 0x201D},
            {"bull", 0x2022},  {"hellip", 0x2026}, {"trade", 0x2122}, {"OElig", 0x152},
            {"oelig", 0x153},  {"Scaron", 0x160},  {"scaron", 0x161}, {"Yuml", 0x178}};
        // Position alone gives the code: "copy" is at index 9, so it becomes 0xA0 + 9 = U+00A9.
        // Inserting or dropping a name would shift all that follow.
        for (std::size_t i = 0; i < latin1.size(); ++i)
            names.emplace(latin1[i], static_cast<std::uint32_t>(0xA0 + i));
        return names;
    }();
    return table;
}

// The character a reference body ("amp", "#233", "#xE9") stands for, or 0 when none.
std::uint32_t referenceCode(std::string_view body) {
    if (body.size() > 1 && body[0] == '#') {
        // "#233" is read in base 10 and "#xE9" in base 16; both give 233.
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view number = body.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), code, hex ? 16 : 10);
        // from_chars stops quietly at the first character that is no digit, so "12a" would pass as
        // 12 without the check on `end`. "#x" alone has no digits, and a number too large sets
        // `error`.
        if (number.empty() || error != std::errc() || end != number.data() + number.size())
            return 0;
        // Zero is also the "none" result; surrogates and values above 0x10FFFF are not characters
        // and have no valid UTF-8 form.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        return code;
    }
    const auto& names = namedEntities();
    const auto found = names.find(body);
    return found == names.end() ? 0 : found->second;
}

} // namespace

std::string digitsOf(std::string_view text) {
    std::string out;
    // Taking unsigned char matters: isdigit is undefined for the negative values that accented
    // bytes have where char is signed.
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](unsigned char c) { return std::isdigit(c); });
    return out;
}

std::string GetValueTag(std::string_view tag, std::string_view xml) {
    // Built by fmt: GCC 12 at -O3 flags "<" + std::string(...) with a false -Wrestrict.
    const std::string open = fmt::format("<{}>", tag);
    const std::string close = fmt::format("</{}>", tag);
    // "<CNPJ>123</CNPJ>" has its opening at 0 and its closing at 9; the value starts at 6 and is 3
    // long. An opening tag with attributes does not match.
    const auto start = xml.find(open);
    const auto end = xml.find(close);
    if (start == std::string_view::npos || end == std::string_view::npos)
        return {};
    const auto first = start + open.size();
    // Without this test the unsigned subtraction would wrap, and substr would return the rest of
    // the text.
    if (end < first)
        return {};
    return std::string(xml.substr(first, end - first));
}

bool FindString(std::string_view what, std::string_view text) {
    return text.find(what) != std::string_view::npos;
}

std::string decodeHtmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            // A distance of up to 10 leaves nine characters for the body, enough for "#x10FFFF"
            // with its eight.
            const auto semicolon = text.find(';', i + 1);
            // Reference names are short; a lone "&" in running text stays as it is.
            if (semicolon != std::string_view::npos && semicolon - i <= 10) {
                const std::string_view body = text.substr(i + 1, semicolon - i - 1);
                if (const std::uint32_t code = referenceCode(body)) {
                    appendUtf8(out, code);
                    // Reading resumes after the semicolon, so a decoded character is not decoded
                    // again: "&amp;lt;" becomes "&lt;", not "<".
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        // When a reference is not recognised only its "&" is copied, so one that begins further on
        // is still found: "&x&lt;" gives "&x<".
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

std::string withCepHyphen(std::string_view cep) {
    // A CEP too short to have a sixth character is left as it came.
    if (cep.size() <= 5)
        return std::string(cep);
    return std::string(cep.substr(0, 5)) + "-" + std::string(cep.substr(5));
}

// A tag missing from the block empties its field, so an older value does not survive in a reused
// record; Cidade is the exception. XML, SituacaoRetorno and MotivoRetorno are not touched.
void fillFromRegistrationBlock(TXMLCadastro& record, std::string_view block, bool cepDigitsOnly) {
    record.SituacaoCadastro = GetValueTag("cSit", block);
    record.Nome = decodeHtmlEntities(GetValueTag("xNome", block));
    record.Fantasia = decodeHtmlEntities(GetValueTag("xFant", block));
    record.CNPJ = GetValueTag("CNPJ", block);
    record.IE = GetValueTag("IE", block);
    record.Endereco = decodeHtmlEntities(GetValueTag("xLgr", block));
    const std::string complement = decodeHtmlEntities(GetValueTag("xCpl", block));
    // "Rua A" with complement "Sala 2" becomes "Rua A, Sala 2"; the number stays in its own field.
    if (!complement.empty())
        record.Endereco += ", " + complement;
    record.Numero = GetValueTag("nro", block);
    record.Bairro = decodeHtmlEntities(GetValueTag("xBairro", block));
    record.UF = GetValueTag("UF", block);
    // Tested first so that a block without xMun leaves the city already in the record.
    if (FindString("<xMun>", block))
        record.Cidade = decodeHtmlEntities(GetValueTag("xMun", block));
    const std::string cep = GetValueTag("CEP", block);
    record.CEP = cepDigitsOnly ? digitsOf(cep) : cep;
    record.RegimeApuracao = GetValueTag("xRegApur", block);
    record.CNAE = GetValueTag("CNAE", block);
}

// Empty lines in the middle are kept: "a\r\n\r\nb" gives "a", "" and "b". An empty text gives no
// lines.
std::vector<std::string> textLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // Steps over the LF of a CR LF pair, which would otherwise count as a second line end and
        // add an empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

// Joining what textLines split makes all line ends alike: "a\nb" comes back as "a\r\nb\r\n".
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

std::string answerAsUtf8(std::string body) {
    // Plain ASCII is valid UTF-8 too, so it is returned unchanged.
    if (isValidUtf8(body))
        return body;
    std::string out;
    out.reserve(body.size() + body.size() / 8);
    // Each ISO-8859-1 byte equals its Unicode code, so 0xE9 becomes U+00E9, the two bytes C3 A9.
    // As a signed char it would turn negative and give a wrong code.
    for (const unsigned char c : body)
        appendUtf8(out, c);
    return out;
}

} // namespace zenta
