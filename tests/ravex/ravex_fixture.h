#pragma once
// A monitoring form of the Ravex demo company (4) on the demo host database, its API pointed at
// in-process fake platforms, a clock the test sets, and a log port that records every line.

#include "host/core/clock.h"
#include "host/core/curl_http.h"
#include "host/core/helpers.h"
#include "host/core/scripted_ui.h"
#include "monitoring/core/monitoring_form.h"
#include "tests/support/fake_ravex.h"
#include "tests/support/host_database.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zenta::monitoring::ravex::test {

// Lines as "colour: text".
class LineLog : public LogPort {
public:
    void line(const std::string& text, LogColour colour) override {
        lines.push_back(std::string(logColourName(colour)) + ": " + text);
    }
    bool confirm(const std::string& text) override {
        lines.push_back("confirm: " + text);
        return confirmation;
    }
    std::vector<std::string> lines;
    bool confirmation = false; // the answer to every question
};

using zenta::test::ravex::answer;
using zenta::test::ravex::ok;

class RavexFixture : public ::testing::Test {
protected:
    void SetUp() override {
        zenta::test::ravex::useFakeRavex(platforms, database);
        clock.setLocalNow(now);
        clock.setServerNow(now);
    }

    void script(nlohmann::json answers) {
        zenta::test::ravex::script(platforms, std::move(answers));
    }

    MonitoringForm& open() {
        form = std::make_unique<MonitoringForm>(MonitoringServices{
            database.db(), http, clock, settings, log, [this] { return ui.cancelRequested(); }});
        form->vCodigoEmpresa = 4;
        form->FormShow();
        return *form;
    }

    void stage(const std::vector<double>& orders) {
        ClearInClause(database.db(), staging::kOrders);
        for (double order : orders)
            AddInClauseValue(database.db(), staging::kOrders, order);
    }

    // Requests after the login, as "METHOD target body".
    std::vector<std::string> requests() {
        std::vector<std::string> out;
        for (const auto& r : platforms.requests())
            if (r.path != "/ravex/token")
                out.push_back(r.method + " " + r.target + " " + r.body);
        return out;
    }

    // The integration log rows, oldest first, as
    // "resource|identificador|chave|situacao|json_envio". The column LINHA of every row of a query,
    // in order.
    std::vector<std::string> lines(const std::string& sql) {
        const Result rows = database.db().query(sql);
        std::vector<std::string> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out.push_back(rows.text(r, "LINHA"));
        return out;
    }

    std::vector<std::string> logRows() {
        return lines(
            "SELECT R.NOME_RECURSO || '|' || L.IDENTIFICADOR || '|' || COALESCE(L.CHAVE, '') ||\n"
            "       '|' || L.SITUACAO || '|' || COALESCE(L.JSON_ENVIO, '') LINHA\n"
            "  FROM ZENTA_MAT.INTEGRACAO_LOG L\n"
            "  JOIN ZENTA_MAT.INTEGRACAO_RECURSO R\n"
            "    ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO\n"
            " WHERE R.NOME_RECURSO <> 'Authenticate'\n"
            " ORDER BY L.ID_INTEGRACAO_LOG");
    }

    std::string text(const std::string& sql) { return database.db().scalar(sql).toString(); }

    // The order numbers of the order sends Ravex received, in order.
    std::vector<std::string> orderPosts() const {
        std::vector<std::string> numbers;
        for (const auto& r : platforms.requests())
            if (r.method == "POST" && r.path == "/ravex/pedidos")
                numbers.push_back(nlohmann::json::parse(r.body).value("numero", ""));
        return numbers;
    }

    const DateTime now = DateTime::fromParts(2026, 3, 10, 10, 0, 0);
    zenta::test::HostDatabase database{zenta::test::HostDatabase::Content::Demo};
    fake::FakePlatforms platforms;
    CurlHttpClient http;
    SettableClock clock;
    Settings settings;
    LineLog log;
    ScriptedUi ui; // the cancel flag the form polls
    std::unique_ptr<MonitoringForm> form;
};

} // namespace zenta::monitoring::ravex::test
