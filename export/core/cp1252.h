#pragma once
// The single-byte code page of the route planners' text files.

#include <string>
#include <string_view>

namespace zenta {

// UTF-8 text as Windows-1252 bytes. A character the code page cannot hold, and every byte of
// malformed UTF-8, becomes "?" (no best-fit substitution: a planner must see that something
// was lost rather than a look-alike letter).
std::string toWindows1252(std::string_view utf8);

} // namespace zenta
