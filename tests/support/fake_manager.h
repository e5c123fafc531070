#pragma once
// Points the demo companies' fiscal-document manager at a fake one answering from the demo
// script, so that the tax-registration check has someone to ask. Header-only: the suites that
// use it link zenta_fake_platforms, the support library does not.

#include "tests/support/host_database.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace zenta::test {

inline void useFakeManager(fake::FakePlatforms& platforms, HostDatabase& database) {
    platforms.start();
    std::ifstream script(ZENTA_SOURCE_DIR "/tools/fake-platforms/demo/script.json");
    platforms.loadScript(nlohmann::json::parse(script));
    database.run("update zenta_nfe.parametros set edoc_host = '127.0.0.1', edoc_porta = " +
                 std::to_string(platforms.port()));
}

} // namespace zenta::test
