#pragma once
// A fixture integration log on the demo host database, as the platforms' chains would have
// written it: the Ravex API row of company 4 with a refused customer awaiting attention, an
// older refusal already dealt with, a failure of last December (whose text sorts after March's),
// and a login whose request and answer still hold the API row's password and token; the
// Trafegus API of company 5 quiet for three days; the PathFind API of company 3 in order.

#include "host/core/clock.h"
#include "tests/support/host_database.h"

#include <gtest/gtest.h>
#include <string>

namespace zenta::monitoring::test {

// Planted in the API row and in the rows: never to be shown.
inline constexpr const char* kPlantedPassword = "s3nha-plantada";
inline constexpr const char* kPlantedToken = "tok-plantado-0123";

class IntegrationLogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock.setLocalNow(now);
        clock.setServerNow(now);
        database.db().execute(
            "UPDATE zenta_mat.integracao_api SET senha = :SENHA, token = :TOKEN"
            " WHERE id_integracao_api = 41",
            {{"SENHA", std::string(kPlantedPassword)}, {"TOKEN", std::string(kPlantedToken)}});
        december = row(417, "31/12/2025 23:00:00", "Envio de Pedido Pendente INCLUSÃO", "4003",
                       "Integração Pendente (Servidor)", 0);
        login = row(
            411, "08/03/2026 09:00:00", "Atualização Token INCLUSÃO", "0", "Integração Concluida",
            0, std::string(R"({"username":"zenta.demo","password":")") + kPlantedPassword + "\"}",
            std::string(R"({"access_token":")") + kPlantedToken + "\"}");
        settled = row(417, "09/03/2026 08:00:00", "Envio de Pedido Pendente INCLUSÃO", "4001",
                      "Integração Pendente (Cliente)", 0);
        customer =
            row(415, "10/03/2026 08:30:00", "Envio de Ponto de Referência Concluído INCLUSÃO",
                "PR-101", "Integração Concluida", 0, R"({"codigo":"101"})",
                R"({"success":true,"data":"PR-101"})");
        refused = row(415, "10/03/2026 09:15:00", "Envio de Ponto de Referência Pendente INCLUSÃO",
                      "4002", "Integração Pendente (Cliente)", 1, R"({"codigo":"102","nome":"X"})",
                      R"({"success":false,"message":"CNPJ inválido"})");
        trafegus = row(513, "07/03/2026 10:00:00", "EnviarVeiculo Placa: GHI9J01 INCLUSÃO", "9501",
                       "Integração Concluida", 0);
        pathfind = row(312, "10/03/2026 09:30:00", "Confirmação de Careregamento Concluído", "9301",
                       "Integração Concluida", 0);
    }

    // One log row; returns its id.
    double row(double recurso, const std::string& moment, const std::string& identificador,
               const std::string& chave, const std::string& situacao, int resolve,
               const std::string& envio = "{}", const std::string& retorno = "{}") {
        return database.db()
            .scalar("INSERT INTO zenta_mat.integracao_log\n"
                    "  (id_integracao_log, id_integracao_recurso, timestamp_log, identificador,\n"
                    "   chave, situacao, json_envio, json_retorno, mensagem_retorno,\n"
                    "   resolve_integracao)\n"
                    "VALUES (nextval('zenta_mat.sq_integracao_log'), :RECURSO, :MOMENTO,\n"
                    "        :IDENTIFICADOR, :CHAVE, :SITUACAO, :ENVIO, :RETORNO, :RETORNO,\n"
                    "        :RESOLVE)\n"
                    "RETURNING id_integracao_log",
                    {{"RECURSO", recurso},
                     {"MOMENTO", moment},
                     {"IDENTIFICADOR", identificador},
                     {"CHAVE", chave},
                     {"SITUACAO", situacao},
                     {"ENVIO", envio},
                     {"RETORNO", retorno},
                     {"RESOLVE", resolve}})
            .toDouble();
    }

    std::string text(const std::string& sql) { return database.db().scalar(sql).toString(); }

    const DateTime now = DateTime::fromParts(2026, 3, 10, 10, 0, 0);
    zenta::test::HostDatabase database{zenta::test::HostDatabase::Content::Demo};
    SettableClock clock;
    double december = 0;
    double login = 0;
    double settled = 0;
    double customer = 0;
    double refused = 0;
    double trafegus = 0;
    double pathfind = 0;
};

} // namespace zenta::monitoring::test
