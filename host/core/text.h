#pragma once
// Text utilities of the routing files. Texts are UTF-8; "characters" below are code points.

#include "host/core/value.h"

#include <string>
#include <string_view>

namespace zenta {

// Replaces each occurrence from the left; replaced text is never scanned again.
std::string ReplaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement);
// Plain letters for the accented ones the routing files cannot take; with dropSpecial the
// punctuation the planners reject is deleted too.
std::string RemoveAccents(std::string_view text, bool dropSpecial);
std::string Spaces(int count);
// Replaces every occurrence of one character (a UTF-8 code point) by another.
std::string ReplaceChar(std::string_view text, std::string_view from, std::string_view to);
Value Coalesce(const Value& first, const Value& second);

// Helpers for fixed-width files, counting characters rather than bytes.
std::size_t characterCount(std::string_view utf8);
std::string leftCharacters(std::string_view utf8, std::size_t count);
std::string upperCase(std::string_view utf8); // also the accented Latin-1 letters
std::string trim(std::string_view text);

// Names (columns, bind parameters, headers) compare without regard to ASCII case.
bool iequals(std::string_view a, std::string_view b);
std::string upperAscii(std::string_view text);

// Appends one code point in UTF-8.
void appendUtf8(std::string& out, char32_t code);

} // namespace zenta
