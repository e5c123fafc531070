#pragma once
// Answers a hostile or broken platform may send, made on the spot rather than kept as files:
// JSON nested far past any reader's depth limit, and answers of several megabytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace zenta::test {

// The depth a platform answer was found to crash the readers with, and ten times that.
inline constexpr std::size_t kHostileDepth = 200000;

// `open` `levels` times, then `inner`, then `close` as many times.
inline std::string nested(std::string_view open, std::size_t levels, std::string_view inner,
                          std::string_view close) {
    std::string text;
    text.reserve(levels * (open.size() + close.size()) + inner.size());
    for (std::size_t level = 0; level < levels; ++level)
        text += open;
    text += inner;
    for (std::size_t level = 0; level < levels; ++level)
        text += close;
    return text;
}

// `levels` objects one inside the other under `name` ({"a":{"a":...}}), `inner` innermost.
inline std::string nestedObjects(std::size_t levels, std::string_view inner = "{}",
                                 std::string_view name = "a") {
    return nested("{\"" + std::string(name) + "\":", levels, inner, "}");
}

// `levels` arrays one inside the other ([[...]]), `inner` innermost.
inline std::string nestedArrays(std::size_t levels, std::string_view inner = "") {
    return nested("[", levels, inner, "]");
}

// A Ravex-shaped answer ({"success":true,"data":[...]}) of at least `bytes` bytes, wide rather
// than deep: many small route objects.
inline std::string wideAnswer(std::size_t bytes) {
    std::string text = R"({"success":true,"data":[)";
    for (std::size_t n = 0; text.size() < bytes; ++n) {
        if (n > 0)
            text += ',';
        text += R"({"id":"R-)" + std::to_string(n) +
                R"(","veiculo":{"placa":"DEF5678"},"distanciaAjustadaemMetros":"1234,5"})";
    }
    text += "]}";
    return text;
}

} // namespace zenta::test
