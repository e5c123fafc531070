#pragma once
// A monitoring form on the demo host database, its PathFind API pointed at in-process fake
// platforms, a clock the test sets, and a log port that records every line.

#include "host/core/clock.h"
#include "host/core/curl_http.h"
#include "host/core/scripted_ui.h"
#include "monitoring/core/monitoring_form.h"
#include "tests/support/host_database.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zenta::monitoring::test {

// Lines as "colour: text"; questions as "confirm: text", answered from a queue (No when empty).
class RecordingLog : public LogPort {
public:
    void line(const std::string& text, LogColour colour) override {
        lines.push_back(std::string(logColourName(colour)) + ": " + text);
    }
    bool confirm(const std::string& text) override {
        lines.push_back("confirm: " + text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> lines;
    std::deque<bool> answers;
};

// The demo's PathFind login, with the token the fake hands out.
inline nlohmann::json pathfindScript(nlohmann::json answers) {
    return {{"operation_code", "ZENTA"},
            {"user", "zenta.demo"},
            {"password", "demo-pathfind"},
            {"token", "tok-new"},
            {"answers", std::move(answers)}};
}

// One scripted answer of a platform's stand-in.
inline nlohmann::json answer(const char* method, const std::string& path, nlohmann::json body,
                             int status = 200) {
    return {{"method", method}, {"path", path}, {"http_status", status}, {"body", std::move(body)}};
}

// The demo's Trafegus login and application id, with these answers.
inline nlohmann::json trafegusScript(nlohmann::json answers) {
    return {{"user", "zenta.demo"},
            {"password", "demo-trafegus"},
            {"app_id", "4321"},
            {"answers", std::move(answers)}};
}

inline const nlohmann::json kTrafegusNotFound = {{"error", {"Registro não encontrado"}}};

// Manifest 9501 with everything missing at Trafegus but its driver: each other lookup finds
// nothing and its insertion hands out a code; the trip is inserted as 70001 and effected.
inline nlohmann::json trafegusEverythingMissing() {
    return nlohmann::json::array(
        {answer("GET", "/veiculos/GHI9J01", kTrafegusNotFound, 404),
         answer("POST", "/veiculos", {{"codigo_veiculo", 880011}}),
         answer("GET", "/motoristas/111.444.777-35", {{"codigo", 3301}}),
         answer("GET", "/ajudantes/390.533.447-05", kTrafegusNotFound, 404),
         answer("POST", "/ajudantes", {{"codigo_embarcador", 4402}}),
         answer("GET", "/transportadores/61.111.222/0001-30", kTrafegusNotFound, 404),
         answer("POST", "/transportadores", {{"codigo_transportador", 5501}}),
         answer("POST", "/viagens", {{"cod_viagem", 70001}}),
         answer("PUT", "/viagens/70001/status", {{"mensagem", "ok"}}, 201)});
}

class MonitoringFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platforms.start();
        database.run("UPDATE zenta_mat.integracao_api SET url = '" + platforms.baseUrl() +
                     "/pathfind' WHERE id_integracao_api = 31");
        clock.setLocalNow(now);
        clock.setServerNow(now);
        platforms.loadScript({{"pathfind", pathfindScript(nlohmann::json::array())}});
    }

    MonitoringForm& open(int company = 3, double manifest = 9301) {
        form = std::make_unique<MonitoringForm>(MonitoringServices{
            database.db(), http, clock, settings, log, [this] { return ui.cancelRequested(); }});
        form->vCodigoEmpresa = company;
        form->vSequencialRomaneio = manifest;
        form->FormShow();
        return *form;
    }

    // The integration log rows of a resource (all when 0), oldest first, as
    // "identificador|chave|situacao|json_envio|json_retorno|resolve_integracao".
    std::vector<std::string> logRows(int resource = 0) {
        const Result rows = database.db().query(
            "SELECT IDENTIFICADOR || '|' || COALESCE(CHAVE, '') || '|' || SITUACAO || '|' ||\n"
            "       COALESCE(JSON_ENVIO, '') || '|' || COALESCE(JSON_RETORNO, '') || '|' ||\n"
            "       RESOLVE_INTEGRACAO || CASE WHEN JSON_RETORNO IS NOT DISTINCT FROM\n"
            "       MENSAGEM_RETORNO THEN '' ELSE '|mensagem differs' END LINHA\n"
            "  FROM ZENTA_MAT.INTEGRACAO_LOG\n"
            " WHERE :RECURSO = 0 OR ID_INTEGRACAO_RECURSO = :RECURSO\n"
            " ORDER BY ID_INTEGRACAO_LOG",
            {{"RECURSO", resource}});
        std::vector<std::string> lines;
        for (int r = 0; r < rows.rowCount(); ++r)
            lines.push_back(rows.text(r, "LINHA"));
        return lines;
    }

    std::string text(const std::string& sql) { return database.db().scalar(sql).toString(); }
    int manifestStatus() {
        return database.db()
            .scalar("SELECT COALESCE(STATUS_MONITORAMENTO, 0) FROM ZENTA_VEN.ROMANEIO "
                    "WHERE SEQUENCIAL_ROMANEIO = 9301")
            .toInt();
    }
    void setStatus(int status) {
        database.run("UPDATE zenta_ven.romaneio SET status_monitoramento = " +
                     std::to_string(status) + " WHERE sequencial_romaneio = 9301");
    }

    const DateTime now = DateTime::fromParts(2026, 3, 10, 10, 0, 0);
    zenta::test::HostDatabase database{zenta::test::HostDatabase::Content::Demo};
    fake::FakePlatforms platforms;
    CurlHttpClient http;
    SettableClock clock;
    Settings settings;
    RecordingLog log;
    ScriptedUi ui; // the cancel flag the form polls
    std::unique_ptr<MonitoringForm> form;
};

} // namespace zenta::monitoring::test
