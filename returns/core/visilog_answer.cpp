/*
 * Gives the import checked access to the Visilog answer. The text is parsed whole at first, but
 * keys and value types are checked only when numero or texto asks for them, both going through
 * chave, so a faulty value surfaces in the middle of an import.
 */
#include "returns/core/visilog_answer.h"

#include "host/core/bounded_json.h"

#include <fmt/format.h>
#include <stdexcept>

namespace zenta::returns::visilog_answer {

Json parse(std::string_view answer) { return parseBoundedJsonOrDiscarded<Json>(answer); }

const Json& chave(const Json& object, const char* key, const std::string& onde) {
    const auto found = object.find(key);
    if (found == object.end())
        throw std::runtime_error(fmt::format("A chave \"{}\" não foi encontrada {}.", key, onde));
    // The reference points into the object passed in and is valid only as long as that object
    // lives unchanged.
    return *found;
}

double numero(const Json& object, const char* key, const std::string& onde) {
    const Json& value = chave(object, key, onde);
    // A number written in quotes, such as "12", is refused too.
    if (!value.is_number())
        throw std::runtime_error(fmt::format("O valor de \"{}\" não é um número {}.", key, onde));
    return value.get<double>();
}

std::string texto(const Json& object, const char* key, const std::string& onde) {
    const Json& value = chave(object, key, onde);
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    if (value.is_number())
        return value.dump();
    throw std::runtime_error(fmt::format("O valor de \"{}\" não é um texto {}.", key, onde));
}

} // namespace zenta::returns::visilog_answer
