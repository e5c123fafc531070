#include "host/core/bounded_json.h"

#include <fmt/format.h>

namespace zenta {

JsonTooDeep::JsonTooDeep(std::size_t maxDepth)
    : std::runtime_error(fmt::format("Resposta JSON com aninhamento acima de {} níveis", maxDepth)),
      m_maxDepth(maxDepth) {}

bool jsonDepthWithin(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character, a quote included, is part of the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            if (++depth > maxDepth)
                return false;
            break;
        case '}':
        case ']':
            // A stray closing bracket makes the text no JSON; the parser says so.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

bool acceptsBoundedJson(std::string_view text, std::size_t maxDepth) {
    return jsonDepthWithin(text, maxDepth) && nlohmann::ordered_json::accept(text);
}

} // namespace zenta
