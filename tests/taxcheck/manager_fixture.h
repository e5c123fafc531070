/*
 * Seeds a database from which a registration query can reach the fake manager. The constructor
 * starts the fake first, because the port it got is written into the manager settings of company
 * 1. A test then scripts the replies with answers, runs its query, and looks at m_host, m_fake or
 * requestCount for the effects.
 */
#pragma once
// A host database with one company whose fiscal-document manager is the fake manager on a
// free loopback port, and a few customers to check.

#include "host/core/curl_http.h"
#include "tests/support/host_database.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace zenta::test {

// These four values are repeated as literals in the constructor's inserts and must change together
// with them, or the fake's script no longer matches the company's settings.
inline constexpr const char* kManagerUser = "zenta.edoc";
inline constexpr const char* kManagerPassword = "S3nh@-Secreta";
inline constexpr const char* kCompanyCnpj = "11.222.333/0001-81";
inline constexpr const char* kGroup = "GRUPO 1";

class ManagerFixture {
public:
    ManagerFixture() {
        m_fake.start();
        // Company 1 has its CNPJ in digits and with punctuation; kCompanyCnpj is the punctuated
        // one. Company 2 gets no manager settings.
        m_host.run("insert into zenta_fis.empresa (codigo_empresa, razao_social, cnpj, cgc, uf) "
                   "values (1, 'Distribuidora Teste Ltda', '11222333000181', "
                   "'11.222.333/0001-81', 'MG'), (2, 'Outra Empresa Ltda', null, "
                   "'99.888.777/0001-60', 'SP')");
        m_host.run("insert into zenta_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, "
                   "edoc_grupo, edoc_usuario, edoc_senha) values (1, '127.0.0.1', " +
                   std::to_string(m_fake.port()) + ", 'GRUPO 1', 'zenta.edoc', 'S3nh@-Secreta')");
        m_host.run("call pkg_zenta.set_empresa(1)");
        // Code 3106200 stands under both MG and SP on purpose, so that a city lookup ignoring the
        // state would show up.
        m_host.run("insert into zenta_fin.cidade (descricao, uf, codigo_municipio_ibge) values "
                   "('BELO HORIZONTE', 'MG', '3106200'), ('CIDADE PAULISTA', 'SP', '3106200'), "
                   "('CONTAGEM', 'MG', '3118601')");
        m_host.run("insert into zenta_fin.representante (codigo_representante, razao_social, "
                   "nome_fantasia) values (10, 'Carlos Representações Ltda', 'CARLOS')");
        // Customers: 101 active, 102 inactive, 103 an individual, 104 unregistered, 105 slow,
        // 106 several registrations, 107 an exception at the manager.
        m_host.run(
            "insert into zenta_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc, "
            "inscricao_estadual, uf) values "
            "(101, 'Supermercado Bom Preço Ltda', 'J', '12.345.678/0001-95', '0620012340081', "
            "'MG'), "
            "(102, 'Restaurante Fechado Ltda', 'J', '23.456.789/0001-06', '0620023450092', 'MG'), "
            "(103, 'Marcos Antônio da Silva', 'F', '123.456.789-09', null, 'MG'), "
            "(104, 'Comércio Sem Inscrição Ltda', 'J', '34.567.890/0001-17', null, 'MG'), "
            "(105, 'Empório Lento Ltda', 'J', '45.678.901/0001-28', '110042345115', 'SP'), "
            "(106, 'Atacadão Filiais S.A.', 'J', '56.789.012/0001-39', '062.005.678/9126', "
            "'MG'), "
            "(107, 'Padaria Exceção Ltda', 'J', '67.890.123/0001-40', '86067890', 'MG')");
    }

    // Replaces the manager's answers (the credentials stay the company's).
    void answers(nlohmann::json list) {
        // The whole edocmanager section is sent on each call, which is why the credentials are
        // repeated beside the new list.
        m_fake.loadScript({{"edocmanager",
                            {{"user", kManagerUser},
                             {"password", kManagerPassword},
                             {"grupo", kGroup},
                             {"cnpj", kCompanyCnpj},
                             {"answers", std::move(list)}}}});
    }

    // Counts from the fake's start or from the last clearRequests, so a test that loops clears
    // first.
    std::size_t requestCount() const { return m_fake.requests().size(); }

    HostDatabase m_host;
    fake::FakePlatforms m_fake;
    CurlHttpClient m_http;
};

// One registration block as the fake manager writes it.
inline nlohmann::json registration(const std::string& ie, const std::string& situation) {
    // A brace list of pairs that begin with strings becomes a JSON object, so callers can add
    // address keys to it with update.
    return {{"IE", ie}, {"cSit", situation}};
}

} // namespace zenta::test
