#pragma once
// Reading the Visilog route service's JSON answer: a list of routes (ROT_PLACA, ROT_CODROTA,
// ROT_LISTPED) whose orders carry PED_DOC, PED_ROTA_SEQ and PED_ROTA. The import reads each
// value when it needs it; a missing key or a value of another kind raises std::runtime_error
// with the sentence the import shows, `onde` saying where ("na rota 2").

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zenta::returns::visilog_answer {

using Json = nlohmann::json;

// The answer as JSON; discarded when it is no JSON text or nests deeper than kJsonMaxDepth (the
// caller also refuses a non-list).
Json parse(std::string_view answer);

const Json& chave(const Json& object, const char* key, const std::string& onde);
double numero(const Json& object, const char* key, const std::string& onde);
// A value read as text: null is empty, a number is written as the answer wrote it.
std::string texto(const Json& object, const char* key, const std::string& onde);

} // namespace zenta::returns::visilog_answer
