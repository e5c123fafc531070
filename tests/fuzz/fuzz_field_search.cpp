// Fuzz target of the field search that every monitoring chain reads its answers with, and of the
// logins' token readers: any bytes give a text or nothing, never a crash, and an answer nested
// past the depth limit gives nothing at all, whatever its top holds.

#include "host/core/bounded_json.h"
#include "monitoring/core/integration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenta;
    using namespace zenta::monitoring;
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const bool tooDeep = !jsonDepthWithin(answer, kJsonMaxDepth);
    for (const char* name : {"id", "success", "status", "ID"}) {
        if (!getCamposJsonString(answer, name).empty() && tooDeep)
            std::abort();
    }
    for (const Platform platform : {Platform::Ravex, Platform::PathFind}) {
        if (tokenFromAnswer(platform, answer) && tooDeep)
            std::abort();
    }
    return 0;
}
