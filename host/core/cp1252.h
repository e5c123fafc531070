#pragma once
// Windows-1252, the single-byte code page of the route planners' text files, both ways.

#include <string>
#include <string_view>

namespace zenta {

// UTF-8 text as Windows-1252 bytes. A character the code page cannot hold, and every byte of
// malformed UTF-8, becomes "?" (no best-fit substitution: a planner must see that something
// was lost rather than a look-alike letter).
std::string toWindows1252(std::string_view utf8);

// Windows-1252 bytes as UTF-8. Every byte has a character, so nothing is lost.
std::string fromWindows1252(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or cut sequences).
bool isValidUtf8(std::string_view bytes);

} // namespace zenta
