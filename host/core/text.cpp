/*
 * Searches, cuts and converts UTF-8 text without a Unicode library, relying on the bit pattern
 * that tells continuation bytes from the start of a character. leftCharacters is the basic step:
 * RemoveAccents uses it to walk both its input and its tables one character at a time. The case
 * helpers differ in reach, one covering accented Latin-1 letters and the others working byte by
 * byte through toupper. Nothing here changes its input; results are new strings or are appended to
 * the caller's.
 */
#include "host/core/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace zenta {

std::string ReplaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement) {
    // An empty search text is found at every position without advancing, which would keep the loop
    // below running forever.
    if (search.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const auto found = text.find(search, pos);
        if (found == std::string_view::npos)
            break;
        out.append(text.substr(pos, found - pos));
        out.append(replacement);
        // Resuming after the match keeps matches from overlapping: replacing "aa" by "b" in "aaa"
        // gives "ba".
        pos = found + search.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Each input character is looked up among the accented letters first, and only an unmatched one is
// tested against the special list. A letter followed by a separate combining accent is two
// characters here, so it does not match the table's single-character form.
std::string RemoveAccents(std::string_view text, bool dropSpecial) {
    static const std::array<std::pair<std::string_view, std::string_view>, 14> accents = {{
        {"áàãâä", "a"},
        {"ÁÀÃÂÄ", "A"},
        {"éè", "e"},
        {"ÉÈ", "E"},
        {"íì", "i"},
        {"ÍÌ", "I"},
        {"óòöõô", "o"},
        {"ÓÒÖÕÔ", "O"},
        {"úùü", "u"},
        {"ÚÙÜ", "U"},
        {"ç", "c"},
        {"Ç", "C"},
        {"ñ", "n"},
        {"Ñ", "N"},
    }};
    static const std::string_view special = "<>!@#$%¨&*()_+={}[]?;:,|~^´æÆø£Øƒªº¿®½¼ßµþýÝ\"`";

    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // For non-empty input leftCharacters returns at least one byte, even on a stray
        // continuation byte, so the loop moves forward.
        const std::size_t length = leftCharacters(text.substr(i), 1).size();
        const std::string_view ch = text.substr(i, length);
        i += length;
        bool replaced = false;
        for (const auto& [letters, plain] : accents) {
            for (std::size_t k = 0; k < letters.size();) {
                const std::string candidate = leftCharacters(letters.substr(k), 1);
                if (candidate == ch) {
                    out.append(plain);
                    replaced = true;
                    break;
                }
                k += candidate.size();
            }
            if (replaced)
                break;
        }
        if (replaced)
            continue;
        if (dropSpecial) {
            bool drop = false;
            // Compared by whole character, because a bytewise search could match half of one of
            // the multi-byte entries.
            for (std::size_t k = 0; k < special.size();) {
                const std::string candidate = leftCharacters(special.substr(k), 1);
                if (candidate == ch) {
                    drop = true;
                    break;
                }
                k += candidate.size();
            }
            if (drop)
                continue;
        }
        out.append(ch);
    }
    return out;
}

std::string Spaces(int count) {
    // A negative count converted to size_t would become a huge length, so it yields an empty
    // string instead.
    return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string();
}

std::string ReplaceChar(std::string_view text, std::string_view from, std::string_view to) {
    return ReplaceAll(text, from, to);
}

// Only null is replaced; an empty text or a zero counts as a value and is kept.
Value Coalesce(const Value& first, const Value& second) { return first.isNull() ? second : first; }

std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string leftCharacters(std::string_view utf8, std::size_t count) {
    std::size_t i = 0;
    std::size_t taken = 0;
    while (i < utf8.size()) {
        // The limit is tested only where a new character starts, so the continuation bytes of the
        // last one taken are still copied. Two characters of "ação" are therefore three bytes.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (taken == count)
                break;
            ++taken;
        }
        ++i;
    }
    return std::string(utf8.substr(0, i));
}

std::string upperCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < utf8.size()) {
            // Latin-1 lower-case letters U+00E0..U+00FE (except U+00F7) map 0x20 down.
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            // The lead byte 0xC3 stays and only the second byte changes: "é" is C3 A9 and becomes
            // C3 89. The byte length of the text thus stays the same. "ÿ" (C3 BF) is left alone
            // because its capital lies outside this block.
            out += static_cast<char>(c);
            out += static_cast<char>(next >= 0xA0 && next <= 0xBE && next != 0xB7 ? next - 0x20
                                                                                  : next);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text made only of white space has no first position, and the subtraction below would have no
    // meaning.
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

bool iequals(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal takes its length from a and would read past the
    // end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The size of the code selects one to four bytes; the lead byte carries the top bits and each
// later byte six more. U+00E9 takes the two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives
// A9.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace zenta
