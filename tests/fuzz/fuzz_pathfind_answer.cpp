// Fuzz target of what the PathFind chain reads from an answer: the login's token and the
// release's status against the one awaited. Never a crash.

#include "monitoring/core/integration.h"
#include "monitoring/core/pathfind_trip.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenta::monitoring;
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    (void)tokenFromAnswer(Platform::PathFind, answer);
    (void)pathfind::releaseStatus(answer, "DONE");
    (void)pathfind::releaseStatus(answer, "REVERTED");
    return 0;
}
