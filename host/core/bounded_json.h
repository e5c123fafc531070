#pragma once
// JSON read from outside (platform answers) with a cap on nesting, checked before the parser
// builds anything: a hostile answer nested thousands of levels deep must end as an answer that
// does not parse, never as a stack exhausted by the readers, copies or dumps that recurse.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace zenta {

inline constexpr std::size_t kJsonMaxDepth = 256;

// The text nests arrays and objects deeper than allowed.
class JsonTooDeep : public std::runtime_error {
public:
    explicit JsonTooDeep(std::size_t maxDepth);
    std::size_t maxDepth() const { return m_maxDepth; }

private:
    std::size_t m_maxDepth;
};

// True when no array or object of the text lies more than maxDepth levels deep ("{}" is one
// level). Brackets inside strings do not count; text that is no JSON is judged by its brackets
// alone, and the parser refuses it anyway. One pass, no recursion, any bytes.
bool jsonDepthWithin(std::string_view text, std::size_t maxDepth);

// As Json::parse(text): throws JsonTooDeep for a text nested too deep, and what the parser
// throws for text that is no JSON.
template <class Json = nlohmann::ordered_json>
Json parseBoundedJson(std::string_view text, std::size_t maxDepth = kJsonMaxDepth) {
    if (!jsonDepthWithin(text, maxDepth))
        throw JsonTooDeep(maxDepth);
    return Json::parse(text);
}

// As Json::parse(text, nullptr, false): a discarded value for text that is no JSON or nests
// too deep.
template <class Json = nlohmann::ordered_json>
Json parseBoundedJsonOrDiscarded(std::string_view text, std::size_t maxDepth = kJsonMaxDepth) {
    if (!jsonDepthWithin(text, maxDepth))
        return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

// As Json::accept(text), refusing text that nests too deep.
bool acceptsBoundedJson(std::string_view text, std::size_t maxDepth = kJsonMaxDepth);

} // namespace zenta
