#pragma once
// Answers a hostile or broken platform may send, made on the spot rather than kept as files:
// JSON nested far past any reader's depth limit, and answers of several megabytes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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

// A table row's text, made when its case runs: a test process registers every row of its program
// (and copies each several times) to run one case, and the hostile texts are megabytes.
class RowText {
public:
    RowText(std::string text) : m_make([text = std::move(text)] { return text; }) {}
    RowText(const char* text) : RowText(std::string(text)) {}
    template <class Make>
    requires std::is_invocable_r_v<std::string, const Make&> RowText(Make make)
        : m_make(std::move(make)) {}

    std::string operator()() const { return m_make(); }

private:
    std::function<std::string()> m_make;
};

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
