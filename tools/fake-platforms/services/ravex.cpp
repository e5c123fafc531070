/*
 * Supplies the shared monitoring service with a form-encoded password login and an OAuth-style
 * token answer. formFields splits and decodes the login body, and field picks out the values to
 * compare with the script.
 */
#include "tools/fake-platforms/services/ravex.h"

#include "tools/fake-platforms/services/monitoring_api.h"

#include <httplib.h>

namespace zenta::fake {

namespace {

// name=value pairs of a form-encoded body, decoded ("+" is a blank).
NameValues formFields(const std::string& body) {
    // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value:
    // "a=p%26q&b" gives a = "p&q" and b = "". Empty pairs are skipped, and at the last pair end is
    // the body's size, so start passes it and the loop ends.
    NameValues fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            fields.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                                eq == std::string::npos
                                    ? ""
                                    : httplib::detail::decode_url(pair.substr(eq + 1), true));
        }
        start = end + 1;
    }
    return fields;
}

// The first of several equal names wins; a missing name gives an empty string, the same as an
// empty value.
std::string field(const NameValues& fields, const std::string& name) {
    for (const auto& [key, value] : fields)
        if (key == name)
            return value;
    return {};
}

} // namespace

std::unique_ptr<FakeService> makeRavexService() {
    MonitoringApi api;
    api.name = "ravex";
    api.prefix = "/ravex";
    api.loginPath = "/token";
    api.loginAccepted = [](const httplib::Request& req, const nlohmann::json& script) {
        const NameValues fields = formFields(req.body);
        // Since a missing field reads as empty, an empty scripted user must be refused explicitly.
        return !text(script, "user").empty() && field(fields, "username") == text(script, "user") &&
               field(fields, "password") == text(script, "password") &&
               field(fields, "grant_type") == "password";
    };
    api.loginAnswer = [](const std::string& token) {
        return nlohmann::json{
            {"access_token", token}, {"token_type", "bearer"}, {"expires_in", 86399}};
    };
    return makeMonitoringApiService(std::move(api));
}

} // namespace zenta::fake
