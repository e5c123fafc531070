/*
 * Describes the PathFind login to the shared monitoring service, which does the routing and
 * answering; callAccepted stays empty, so business calls fall under its bearer token check.
 */
#include "tools/fake-platforms/services/pathfind.h"

#include "tools/fake-platforms/services/monitoring_api.h"

#include <httplib.h>

namespace zenta::fake {

std::unique_ptr<FakeService> makePathFindService() {
    MonitoringApi api;
    api.name = "pathfind";
    api.prefix = "/pathfind";
    api.loginPath = "/login";
    api.loginAccepted = [](const httplib::Request& req, const nlohmann::json& script) {
        // With exceptions turned off, malformed JSON yields a discarded value, which is not an
        // object and so counts as a refused login.
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (!body.is_object())
            return false;
        return text(body, "operationCode") == text(script, "operation_code") &&
               text(body, "userCode") == text(script, "user") &&
               text(body, "uuid") == text(script, "password") && !text(script, "user").empty();
    };
    api.loginAnswer = [](const std::string& token) { return nlohmann::json{{"token", token}}; };
    return makeMonitoringApiService(std::move(api));
}

} // namespace zenta::fake
