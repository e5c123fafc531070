// Fuzz target of what the Ravex chains read from an answer: whether Ravex took the request, the
// id it gave, and a route's distance in the workstation's format. Never a crash.

#include "host/core/settings.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_form.h"
#include "monitoring/core/ravex_exchange.h"
#include "monitoring/core/ravex_routes.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenta;
    using namespace zenta::monitoring;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    (void)ravex::succeeded(Exchange{"", 200, true, answer});
    (void)getCamposJsonString(answer, "id");
    (void)getCamposJsonString(answer, "data");
    (void)ravex::readWorkstationNumber(getCamposJsonString(answer, "distanciaAjustadaemMetros"),
                                       RegionalSettings{});
    return 0;
}
