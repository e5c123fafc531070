// Fuzz target of the Visilog route answer (JSON): every route and order read the way the import
// reads them. A value may be refused with the import's sentence, never crash.

#include "returns/core/visilog_answer.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace zenta::returns::visilog_answer;

template <class Read> void refusedOrRead(Read read) {
    try {
        read();
    } catch (const std::runtime_error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Json rotas = parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (rotas.is_discarded() || !rotas.is_array())
        return 0;
    for (const Json& rota : rotas) {
        if (!rota.is_object())
            continue;
        refusedOrRead([&] { (void)texto(rota, "ROT_PLACA", "na rota"); });
        refusedOrRead([&] { (void)texto(rota, "ROT_CODROTA", "na rota"); });
        const auto lista = rota.find("ROT_LISTPED");
        if (lista == rota.end() || !lista->is_array())
            continue;
        for (const Json& pedido : *lista) {
            if (!pedido.is_object())
                continue;
            for (const char* key : {"PED_DOC", "PED_ROTA_SEQ", "PED_ROTA"})
                refusedOrRead([&] { (void)numero(pedido, key, "no pedido"); });
        }
    }
    return 0;
}
