#pragma once
// The Ravex stand-in as the tests script it: the demo's Ravex API (row 41, company 4) pointed at
// the fake platforms, with the demo's credentials and the answers a test gives. Header-only: the
// suites that use it link zenta_fake_platforms, the support library does not.

#include "tests/support/host_database.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <nlohmann/json.hpp>
#include <string>

namespace zenta::test::ravex {

// One scripted answer of the Ravex stand-in.
inline nlohmann::json answer(const std::string& method, const std::string& path,
                             nlohmann::json body, int status = 200) {
    return {{"method", method}, {"path", path}, {"http_status", status}, {"body", std::move(body)}};
}

// A success as Ravex writes it, "success" first (the script's objects would sort their keys).
inline nlohmann::json ok(const std::string& method, const std::string& path, nlohmann::json data) {
    nlohmann::ordered_json body;
    body["success"] = true;
    body["data"] = std::move(data);
    return answer(method, path, body.dump());
}

// The Ravex section with the demo's login and these answers.
inline void script(fake::FakePlatforms& platforms, nlohmann::json answers) {
    platforms.loadScript({{"ravex",
                           {{"user", "zenta.demo"},
                            {"password", "demo-ravex"},
                            {"token", "tok-ravex"},
                            {"answers", std::move(answers)}}}});
}

// Starts the stand-in and points the demo's Ravex API at it, with no answer scripted yet.
inline void useFakeRavex(fake::FakePlatforms& platforms, HostDatabase& database) {
    platforms.start();
    database.run("UPDATE zenta_mat.integracao_api SET url = '" + platforms.baseUrl() +
                 "/ravex' WHERE id_integracao_api = 41");
    script(platforms, nlohmann::json::array());
}

// Order 4001 of the demo with everything it refers to already at Ravex but the order itself.
inline void onlyTheOrderMissing(HostDatabase& database) {
    database.run(
        "UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = 'GR-1'"
        " WHERE sequencial_tipo_cliente = 1;\n"
        "UPDATE zenta_fin.cliente SET id_integracao_ravex = 'PR-101',"
        " id_uf_ravex = 'UF-MG', id_cidade_ravex = 'CID-BH' WHERE codigo_cliente = 101;\n"
        "UPDATE zenta_ven.produto SET id_integracao_ravex = 'PROD-' || sequencial_produto;\n"
        "UPDATE zenta_ven.item_pedido SET id_integracao_ravex = 'IT-' || sequencial_item_pedido"
        " WHERE sequencial_pedido = 4001");
}

} // namespace zenta::test::ravex
