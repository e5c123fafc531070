#pragma once
// What the three monitoring platforms' stand-ins share: a JSON web API under a path prefix,
// answers scripted per method and resource path, and a login check that each platform does its
// own way (a token handed out by a login endpoint, or Basic on every call).
//
// Script section (one per platform, see pathfind.h, ravex.h and trafegus.h for their login):
//   {"user": "...", "password": "...",          credentials it accepts
//    "token": "...",                            the token its login hands out
//    "tokens": ["...", ...],                    further bearer tokens it accepts
//    "login": {"http_status": N, "body": ANY, "stream": STREAM, "delay_ms": N},
//                                               the login's answer instead
//    "answers": [ANSWER, ...]}
// ANSWER, for a request whose method and path (after the prefix) match:
//   {"method": "POST", "path": "/rotas/R1/liberar",
//    "http_status": 200, "body": ANY,          a JSON value, or a string sent as it stands
//    "location": "...",                        a Location header (for a redirection)
//    "content_type": "...",                    instead of JSON in UTF-8
//    "encoding": "latin1",                     the body sent as ISO-8859-1 bytes
//    "stream": {"prefix": "...", "repeat": "...", "count": N, "suffix": "...",
//               "drip_ms": N},                 a body too big or too slow to hold: streamed
//    "delay_ms": N}
// Several answers for the same method and path are given in turn, the last one repeated.
// A request with no answer gets 404; one without the credentials gets 401.

#include "tools/fake-platforms/fake_platforms.h"

#include <functional>
#include <string>

namespace zenta::fake {

struct MonitoringApi {
    std::string name;      // the script section
    std::string prefix;    // "/pathfind"
    std::string loginPath; // "" when the platform has no login endpoint
    // Whether a login request carries the scripted credentials (the body as received).
    std::function<bool(const httplib::Request&, const nlohmann::json& script)> loginAccepted;
    // The login's success body for the scripted token.
    std::function<nlohmann::json(const std::string& token)> loginAnswer;
    // Whether a business request carries its credentials; empty: a bearer token handed out.
    std::function<bool(const httplib::Request&, const nlohmann::json& script)> callAccepted;
};

std::unique_ptr<FakeService> makeMonitoringApiService(MonitoringApi api);

} // namespace zenta::fake
