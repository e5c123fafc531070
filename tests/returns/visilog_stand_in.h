#pragma once
// The Visilog route service's stand-in as the Visilog tests script it.

#include "tools/fake-platforms/fake_platforms.h"

#include <string>

namespace zenta::test {

inline constexpr const char* kVisilogNamespace = "http://visilog.example/rotas/";

// The service's address on the stand-in.
inline std::string visilogAddress(const fake::FakePlatforms& fake) {
    return fake.baseUrl() + "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx";
}

// The [visilog] settings that point at the stand-in.
inline std::string visilogSettings(const fake::FakePlatforms& fake) {
    return "[visilog]\naddress = " + visilogAddress(fake) + "\nnamespace = " + kVisilogNamespace +
           "\n";
}

// Every query with that login gets `answer` (the demo company's login by default).
inline void scriptVisilog(fake::FakePlatforms& fake, nlohmann::json answer,
                          const std::string& user = "zenta.demo",
                          const std::string& password = "demo-visilog") {
    fake.loadScript({{"visilog",
                      {{"namespace", kVisilogNamespace},
                       {"user", user},
                       {"password", password},
                       {"default", std::move(answer)}}}});
}

} // namespace zenta::test
