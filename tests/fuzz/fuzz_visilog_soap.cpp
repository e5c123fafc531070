// Fuzz target of the Visilog route service's SOAP answer: the result text, or a fault, or a
// refusal of what is no envelope; never a crash.

#include "returns/core/visilog_routes.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::string result =
            zenta::soapResultText(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)zenta::withoutSuccessMark(result);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
