// Fuzz target of what the Trafegus chain reads from an answer: a lookup's acceptance and code,
// an insertion's code or its "error" list. Never a crash; an "error" list handed on reads back
// as a JSON array.

#include "host/core/bounded_json.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/trafegus_trip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenta;
    using namespace zenta::monitoring;
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    if (acceptsBoundedJson(answer))
        (void)getCamposJsonString(answer, "codigo");
    // Every insertion reads its answer the same way; two of their code fields stand for all.
    for (const char* codeField : {"codigo_veiculo", "cod_viagem"}) {
        const auto read = trafegus::readInsertionAnswer(answer, codeField);
        if (read && read->code.empty() && !parseBoundedJsonOrDiscarded(read->errors).is_array())
            std::abort();
    }
    (void)getCamposJsonString(answer, "error");
    return 0;
}
