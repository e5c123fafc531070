#include "tools/fake-platforms/services/trafegus.h"

#include "tools/fake-platforms/services/edocmanager.h"
#include "tools/fake-platforms/services/monitoring_api.h"

#include <httplib.h>

namespace zenta::fake {

std::unique_ptr<FakeService> makeTrafegusService() {
    MonitoringApi api;
    api.name = "trafegus";
    api.prefix = "/trafegus";
    api.callAccepted = [](const httplib::Request& req, const nlohmann::json& script) {
        const std::string user = text(script, "user");
        // Without a scripted user no call is accepted, whatever credentials it carries.
        if (user.empty() || req.get_header_value("Authorization") !=
                                basicAuthorization(user, text(script, "password")))
            return false;
        // The header counts only when the script has "app_id".
        return !script.contains("app_id") ||
               req.get_header_value("X-App-Trafegus") == text(script, "app_id");
    };
    return makeMonitoringApiService(std::move(api));
}

} // namespace zenta::fake
