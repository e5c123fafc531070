// Two workstations pressing the same action at the same moment, each with its own connection to
// the demo host database, its own HTTP client and its own form, released together by a barrier
// against stand-ins that answer a little late so that the two runs meet: nothing is sent twice,
// no return, manifest or link is made twice, and the one that finds the record held is told who
// holds it and sends nothing. Run again afterwards, it sends only what is still missing.

#include "host/core/helpers.h"
#include "tests/monitoring/monitoring_fixture.h"
#include "tests/support/fake_ravex.h"
#include "tests/support/routing_cli.h"
#include "tests/support/table_cases.h"

#include <barrier>
#include <chrono>
#include <future>
#include <gmock/gmock.h>
#include <libpq-fe.h>
#include <map>
#include <thread>
#include <unistd.h>

namespace zenta::monitoring::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Json = nlohmann::json;
using zenta::test::ravex::ok;

// Each race is run this many times from freshly reset records, because one pair of threads may
// miss each other. Refusals are added up over all the pairs, so a single pair that never met does
// not fail the test.
constexpr int kPairs = 12;

// One workstation: a connection of its own (named as its host names it), an HTTP client, a
// clock, the log pane and the form of one press.
struct Workstation {
    // The station's name becomes the connection's application_name, and the connection's backend
    // pid is kept beside it. busyLines later builds the expected holder from exactly these two, so
    // both must describe the connection that the form works on.
    Workstation(zenta::test::HostDatabase& database, const std::string& station) : name(station) {
        pg_conn* connection = database.connect();
        PQclear(PQexec(connection, ("SET application_name = '" + name + "'").c_str()));
        db.adopt(connection);
        // Read through the raw pointer after the hand-over to db, so the connection must still be
        // open at this point.
        pid = PQbackendPID(connection);
    }

    // Builds a new form for each press but keeps the connection, so the pid and the staged orders
    // carry over. The log is emptied first: afterwards log.lines holds one press only, which
    // checkLoser relies on when it looks at the last line and the line count.
    MonitoringForm& open(int company, double manifest, const Settings& settings,
                         const DateTime& now) {
        // Local and server time are set alike, so no difference between the two clocks can enter
        // the run.
        clock.setLocalNow(now);
        clock.setServerNow(now);
        log = RecordingLog();
        form = std::make_unique<MonitoringForm>(MonitoringServices{db, http, clock, settings, log});
        form->vCodigoEmpresa = company;
        form->vSequencialRomaneio = manifest;
        return *form;
    }

    std::string name;
    Database db;
    int pid = 0;
    CurlHttpClient http;
    SettableClock clock;
    RecordingLog log;
    // Declared after the database, client, clock and log it is built from. Members are destroyed
    // in reverse order, so the form goes before the things it uses.
    std::unique_ptr<MonitoringForm> form;
    // Written by pressTogether. The second press that a refused workstation makes does not store
    // its result here, so the value stays that of the race itself.
    PressOutcome outcome = PressOutcome::Aborted;
};

// A record the loser may find held, and what it says was left unsent.
struct Busy {
    // The record as the busy line words it, with its article, for example "o pedido 4003". It is
    // handed to recordBusyMessage together with the holder and the consequence.
    std::string what;
    std::string consequence;
};

// One action pressed at two workstations.
struct Race {
    const char* name;
    int company;
    double manifest; // 0: batch mode
    Operation operation;
    // The two lists may be equal, overlap only through shared customer types and products, or be
    // empty, as in the rows that stage no orders.
    std::vector<double> ordersA; // staged by each workstation for "Enviar"
    std::vector<double> ordersB;
    const char* platform; // the stand-in's script section
    // A function and not a value, so that script() gets a new copy for every pair and can add the
    // delay to it.
    Json (*answers)();
    // In milliseconds, added to each answer by script(). It keeps the first press busy long enough
    // for the second to find the record held.
    int delayMs; // each answer's delay
    // A run after the other one ended may look records up again; only its sends must not repeat.
    bool lookupsRepeat;
    // The whole press is held: a loser shows the busy line and nothing else.
    bool heldWhole;
    // The loser's last line must equal one of these once the holder is filled in. A row where the
    // press may stop at several places lists one entry for each place.
    std::vector<Busy> busy;
    // May hold several statements. It runs before every pair, so it must undo whatever the
    // previous pair and its second run stored, or the next pair would find nothing missing to
    // send.
    const char* reset; // puts the records back as the demo has them
    // The rows are compared by position, so the query's order has to match that of the expected
    // lines.
    const char* state; // what the runs left, one row (LINHA) per fact
    // Left empty when the two lists of orders differ; the test then works out the expected lines
    // from both lists together.
    std::vector<std::string> expected;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failures
    // instead of the bytes of the struct.
    friend void PrintTo(const Race& race, std::ostream* out) { *out << race.name; }
};

// A successful confirmation, then the release of the route answered with 202. The state query of
// this race counts the confirmations in the log, where a second one would show as "carregamentos
// 2".
Json pathfindAnswers() {
    return Json::array(
        {answer("POST", "/rotas/confirmar-carregamento", {{"success", true}}),
         answer("POST", "/rotas/RT-DEMO-0001/liberar", {{"status", "PROCESSING"}}, 202)});
}

// The trip lookup reports no success and both delivery lookups return null, so everything has to
// be created. Answers to the same method and path differ only by their place in the list: the
// delivery of order 4902 comes before that of 4901, and the race's expected rows pair each order
// with its own ENT id.
Json ravexTripAnswers() {
    const std::string vf = "/viagens-faturadas/VF-1/entregas";
    return Json::array(
        {answer("GET", "/viagens-faturadas/identificador/9401", {{"success", false}}),
         ok("POST", "/viagens-faturadas", "VF-1"),
         ok("GET", vf + "/ponto-referencia/PR-402", nullptr),
         ok("GET", vf + "/ponto-referencia/PR-401", nullptr), ok("POST", vf, "ENT-4902"),
         ok("POST", vf, "ENT-4901"), ok("POST", vf + "/ENT-4901/notas-fiscais", "NF-1"),
         ok("POST", vf + "/ENT-4902/notas-fiscais", "NF-2"),
         ok("POST", vf + "/ENT-4902/notas-fiscais", "NF-3"),
         ok("POST", vf + "/ENT-4901/notas-fiscais/NF-1/itens", "IT-1"),
         ok("POST", vf + "/ENT-4901/notas-fiscais/NF-1/itens", "IT-2"),
         ok("POST", vf + "/ENT-4902/notas-fiscais/NF-2/itens", "IT-3"),
         ok("POST", vf + "/ENT-4902/notas-fiscais/NF-3/itens", "IT-4")});
}

// Every record of the demo's company 4 orders gets an id of its own, handed out in turn.
Json ordersAnswers() {
    Json answers = Json::array({ok("GET", "/estados", Json::array({{{"id", "UF-1"}}})),
                                ok("GET", "/cidades", Json::array({{{"id", "CID-1"}}}))});
    // One round for each of the orders 4001 to 4006. Round 1 offers GR-1, PR-1, PROD-1, PED-1 and,
    // under /pedidos/PED-1/itens, IT-1. The item path contains the order's id, so an item can only
    // be posted after its order was answered. The number follows the turn of the requests, not the
    // order's own number.
    for (int n = 1; n <= 6; ++n) {
        const std::string k = std::to_string(n);
        answers.push_back(ok("POST", "/grupos-referencia", "GR-" + k));
        answers.push_back(ok("POST", "/pontos-referencia", "PR-" + k));
        answers.push_back(ok("POST", "/produtos", "PROD-" + k));
        answers.push_back(ok("POST", "/pedidos", "PED-" + k));
        answers.push_back(ok("POST", "/pedidos/PED-" + k + "/itens", "IT-" + k));
    }
    return answers;
}

// Two routes are listed, then the items of each: orders 4001 and 4002 on R-1, order 4003 on R-2.
// This is what the race expects to find stored: two returns, one manifest for each route and three
// linked orders.
Json routesAnswers() {
    const auto route = [](const std::string& id) {
        return Json{
            {"id", id}, {"veiculo", {{"Placa", "DEF-5678"}}}, {"distanciaAjustadaemMetros", 12000}};
    };
    // Gives one route item; item(4002, 2) has the id "ITEM-4002", the order number 4002 and the
    // loading position 2.
    const auto item = [](int pedido, int ordem) {
        return Json{{"id", "ITEM-" + std::to_string(pedido)},
                    {"pedido", {{"numero", pedido}, {"ordemCarregamento", ordem}}}};
    };
    return Json::array({ok("GET", "/rotas", Json::array({route("R-1"), route("R-2")})),
                        ok("GET", "/rotas/R-1/itens", Json::array({item(4001, 1), item(4002, 2)})),
                        ok("GET", "/rotas/R-2/itens", Json::array({item(4003, 1)}))});
}

// The electronic invoices of manifest 9401, for a statement's condition.
#define NOTAS_9401                                                                                 \
    " id_nota_fiscal IN (SELECT nf.id_nota_fiscal FROM zenta_nfe.nota_fiscal nf"                   \
    " JOIN zenta_mat.nota_saida ns ON ns.sequencial_nota_saida = nf.sequencial_nota_saida"         \
    " JOIN zenta_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido"                       \
    " WHERE p.sequencial_romaneio = 9401)"

// A string literal joined to its neighbours when compiled. The parentheses let it serve both as
// the operand of IN and as a derived table with an alias. It finds the returns by their file name,
// so the reset must delete the returns themselves last: the earlier statements reach their rows
// through them.
#define RAVEX_RETURNS                                                                              \
    "(SELECT id_retorno_roteirizador FROM zenta_ven.retorno_roteirizador"                          \
    "  WHERE nome_arquivo = 'Retorno Integração RAVEX')"

// Clears the ids and the integration rows so that a pair starts with everything still to send.
// Customer types, delivery places and products are cleared in the whole table, the orders and
// their items only from 4001 to 4006. Because the rows of pedido_integracao are deleted too, the
// count of 1 in the expected state means one row made by this pair.
const char* const kOrdersReset =
    "UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = NULL;\n"
    "UPDATE zenta_fin.cliente SET id_integracao_ravex = NULL, id_uf_ravex = NULL,\n"
    "       id_cidade_ravex = NULL WHERE codigo_cliente BETWEEN 101 AND 107;\n"
    "UPDATE zenta_fin.local_entrega SET id_uf_ravex = NULL, id_cidade_ravex = NULL;\n"
    "UPDATE zenta_ven.produto SET id_integracao_ravex = NULL;\n"
    "UPDATE zenta_ven.pedido SET id_integracao_ravex = NULL\n"
    " WHERE sequencial_pedido BETWEEN 4001 AND 4006;\n"
    "UPDATE zenta_ven.item_pedido SET id_integracao_ravex = NULL\n"
    " WHERE sequencial_pedido BETWEEN 4001 AND 4006;\n"
    "DELETE FROM zenta_ven.pedido_integracao WHERE sequencial_pedido BETWEEN 4001 AND 4006;\n"
    "DELETE FROM zenta_mat.integracao_log";

// Per record of the orders: how many ids it got (each exactly one), and the orders' states.
const char* const kOrdersState =
    "SELECT 'tipo ' || sequencial_tipo_cliente || ' ' || COUNT(id_integracao_ravex) LINHA\n"
    "  FROM zenta_fin.tipo_cliente WHERE sequencial_tipo_cliente IN\n"
    "       (SELECT c.sequencial_tipo_cliente FROM zenta_fin.cliente c JOIN zenta_ven.pedido p\n"
    "            ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)\n"
    "         WHERE p.sequencial_pedido IN (SELECT numero FROM zenta.clausula_in WHERE chave = 1))\n"
    " GROUP BY sequencial_tipo_cliente\n"
    "UNION ALL\n"
    "SELECT 'pedido ' || p.sequencial_pedido || ' ' || COALESCE(pi.situacao_integracao, '-') ||\n"
    "       ' ' || (SELECT COUNT(*) FROM zenta_ven.pedido_integracao x\n"
    "                WHERE x.sequencial_pedido = p.sequencial_pedido) ||\n"
    "       ' cliente ' || COALESCE(c.id_integracao_ravex, '-') ||\n"
    "       ' itens sem id ' || (SELECT COUNT(*) FROM zenta_ven.item_pedido i\n"
    "                             WHERE i.sequencial_pedido = p.sequencial_pedido\n"
    "                               AND i.id_integracao_ravex IS NULL) ||\n"
    "       ' produtos sem id ' ||\n"
    "       (SELECT COUNT(*) FROM zenta_ven.item_pedido i JOIN zenta_ven.produto pr\n"
    "            ON pr.sequencial_produto = i.sequencial_produto\n"
    "         WHERE i.sequencial_pedido = p.sequencial_pedido AND pr.id_integracao_ravex IS NULL)\n"
    "  FROM zenta_ven.pedido p\n"
    "  JOIN zenta_fin.cliente c\n"
    "    ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)\n"
    "  LEFT JOIN zenta_ven.pedido_integracao pi ON pi.sequencial_pedido = p.sequencial_pedido\n"
    " WHERE p.sequencial_pedido IN (SELECT numero FROM zenta.clausula_in WHERE chave = 1)\n"
    " ORDER BY 1";

// Expected lines for orders that are wholly sent. Order 4001 gives "pedido 4001 E 1 cliente PR-*
// itens sem id 0 produtos sem id 0", and type 2 gives "tipo 2 1". Orders come before types because
// the state query sorts by the text, so both arguments must be in ascending order.
std::vector<std::string> orderState(const std::vector<double>& types,
                                    const std::vector<double>& orders) {
    std::vector<std::string> lines;
    for (const double order : orders)
        lines.push_back("pedido " + formatNumber(order) + " E 1 cliente PR-* itens sem id 0 " +
                        "produtos sem id 0");
    for (const double type : types)
        lines.push_back("tipo " + formatNumber(type) + " 1");
    return lines;
}

// One entry for each order, since the loser may get through some of them before it meets one that
// the other workstation holds.
std::vector<Busy> orderLocks(const std::vector<double>& orders) {
    std::vector<Busy> busy;
    for (const double order : orders)
        busy.push_back(
            {"o pedido " + formatNumber(order), "este pedido e os seguintes não foram enviados."});
    return busy;
}

// Records two sets of orders share, as the loser of {4004, 4005} or of {4001, 4002} meets them.
std::vector<Busy> sharedLocks() {
    // Four orders times four shared records, sixteen possible lines. The consequence names the
    // order that the loser was working on when it stopped, which may be any order of either list.
    std::vector<Busy> busy;
    for (const char* order : {"4001", "4002", "4004", "4005"})
        for (const char* what :
             {"o tipo de cliente 1", "o produto 1001", "o produto 2001", "o produto 2003"})
            busy.push_back(
                {what, std::string("o pedido ") + order + " e os seguintes não foram enviados."});
    return busy;
}

// Given to both workstations in one race; the equal lists are also what makes the test demand at
// least one refusal there.
const std::vector<double> kSixOrders = {4001, 4002, 4003, 4004, 4005, 4006};

// Rows are filled by position, and the two flags stand side by side: first whether lookups may
// repeat, then whether the whole press is held. Exchanging them would still compile. The rows held
// whole have a single busy entry, the two order races have several because their locks are met one
// record at a time.
const Race kRaces[] = {
    {"Trafegus trip 9501 envia",
     5,
     9501,
     Operation::Envia,
     {},
     {},
     "trafegus",
     &trafegusEverythingMissing,
     15,
     false,
     true,
     {{"o romaneio 9501", "nada foi enviado."}},
     "UPDATE zenta_ven.romaneio SET status_monitoramento = NULL, id_viagem_trafegus = NULL\n"
     " WHERE sequencial_romaneio = 9501;\n"
     "UPDATE zenta_fro.equipamento SET id_integracao_trafegus = NULL\n"
     " WHERE codigo_equipamento = 3;\n"
     "UPDATE zenta_rh.funcionario SET id_motorista_trafegus = NULL\n"
     " WHERE codigo_funcionario IN (502, 503);\n"
     "DELETE FROM zenta_mat.integracao_log",
     "SELECT 'romaneio ' || COALESCE(status_monitoramento, 0) || ' ' ||\n"
     "       COALESCE(id_viagem_trafegus::text, '-') LINHA\n"
     "  FROM zenta_ven.romaneio WHERE sequencial_romaneio = 9501\n"
     "UNION ALL\n"
     "SELECT 'viagens inseridas ' || COUNT(*) FROM zenta_mat.integracao_log\n"
     " WHERE identificador LIKE 'InserirViagem %'",
     {"romaneio 2 70001", "viagens inseridas 1"}},
    {"Ravex trip 9401 envia",
     4,
     9401,
     Operation::Envia,
     {},
     {},
     "ravex",
     &ravexTripAnswers,
     10,
     true,
     true,
     {{"o romaneio 9401", "nada foi enviado."}},
     "UPDATE zenta_ven.romaneio SET id_viagem_monitoramento = NULL\n"
     " WHERE sequencial_romaneio = 9401;\n"
     "UPDATE zenta_ven.pedido SET id_entrega_monitoramento = NULL\n"
     " WHERE sequencial_romaneio = 9401;\n"
     "UPDATE zenta_nfe.nota_fiscal SET id_integracao_monitoramento = NULL WHERE" NOTAS_9401 ";\n"
     "UPDATE zenta_nfe.item_nota SET id_integracao_monitoramento = NULL WHERE" NOTAS_9401 ";\n"
     "DELETE FROM zenta_mat.integracao_log",
     "SELECT 'romaneio ' || COALESCE(id_viagem_monitoramento, '-') LINHA\n"
     "  FROM zenta_ven.romaneio WHERE sequencial_romaneio = 9401\n"
     "UNION ALL\n"
     "SELECT * FROM (SELECT 'pedido ' || sequencial_pedido || ' ' ||\n"
     "       COALESCE(id_entrega_monitoramento, '-')\n"
     "  FROM zenta_ven.pedido WHERE sequencial_romaneio = 9401 ORDER BY 1) p\n"
     "UNION ALL\n"
     "SELECT * FROM (SELECT 'nota ' || id_nota_fiscal || ' ' ||\n"
     "       COALESCE(id_integracao_monitoramento, '-')\n"
     "  FROM zenta_nfe.nota_fiscal WHERE" NOTAS_9401 " ORDER BY 1) n\n"
     "UNION ALL\n"
     "SELECT 'itens sem id ' || COUNT(*) FROM zenta_nfe.item_nota\n"
     " WHERE id_integracao_monitoramento IS NULL AND" NOTAS_9401,
     {"romaneio VF-1", "pedido 4901 ENT-4901", "pedido 4902 ENT-4902", "nota 4911 NF-1",
      "nota 4921 NF-2", "nota 4922 NF-3", "itens sem id 0"}},
    {"PathFind trip 9301 envia",
     3,
     9301,
     Operation::Envia,
     {},
     {},
     "pathfind",
     &pathfindAnswers,
     25,
     false,
     true,
     {{"o romaneio 9301", "nada foi enviado."}},
     "UPDATE zenta_ven.romaneio SET status_monitoramento = NULL\n"
     " WHERE sequencial_romaneio = 9301;\n"
     "DELETE FROM zenta_mat.integracao_log WHERE identificador NOT LIKE 'Atualização Token%'",
     "SELECT 'romaneio ' || COALESCE(status_monitoramento, 0) LINHA\n"
     "  FROM zenta_ven.romaneio WHERE sequencial_romaneio = 9301\n"
     "UNION ALL\n"
     "SELECT 'carregamentos ' || COUNT(*) FROM zenta_mat.integracao_log\n"
     " WHERE identificador LIKE 'Confirmação de Careregamento Concluído%'",
     {"romaneio 2", "carregamentos 1"}},
    {"Enviar the same six orders", 4, 0, Operation::EnviaPedido, kSixOrders, kSixOrders, "ravex",
     &ordersAnswers, 3, true, false, orderLocks(kSixOrders), kOrdersReset, kOrdersState,
     orderState({1, 2, 3}, kSixOrders)},
    {"Enviar orders that share a customer type and products",
     4,
     0,
     Operation::EnviaPedido,
     {4001, 4002},
     {4004, 4005},
     "ravex",
     &ordersAnswers,
     12,
     true,
     false,
     sharedLocks(),
     kOrdersReset,
     kOrdersState,
     {}},
    {"Route retrieval of company 4",
     4,
     0,
     Operation::ProcessaRetorno,
     {},
     {},
     "ravex",
     &routesAnswers,
     30,
     false,
     true,
     {{"a busca de rotas da empresa 4", "nenhuma rota foi importada."}},
     "UPDATE zenta_ven.pedido SET sequencial_romaneio = NULL, usuario_inclusao_romaneio = NULL,\n"
     "       data_inclusao_romaneio = NULL\n"
     " WHERE sequencial_romaneio IN (SELECT sequencial_romaneio FROM zenta_ven.romaneio\n"
     "                                WHERE id_retorno_roteirizador IN " RAVEX_RETURNS ");\n"
     "DELETE FROM zenta_ven.retorno_roteirizador_pedido\n"
     " WHERE id_retorno_roteirizador IN " RAVEX_RETURNS ";\n"
     "DELETE FROM zenta_ven.romaneio WHERE id_retorno_roteirizador IN " RAVEX_RETURNS ";\n"
     "DELETE FROM zenta_ven.retorno_roteirizador\n"
     " WHERE nome_arquivo = 'Retorno Integração RAVEX';\n"
     "UPDATE zenta_mat.integracao_recurso SET ponteiro_integracao = '09/03/2026 08:00:00'\n"
     " WHERE id_integracao_recurso = 422;\n"
     "DELETE FROM zenta_mat.integracao_log",
     "SELECT 'retornos ' || COUNT(*) LINHA FROM " RAVEX_RETURNS " r\n"
     "UNION ALL\n"
     "SELECT * FROM (SELECT 'romaneio ' || r.id_integracao_ravex || ' ' || COUNT(*)\n"
     "  FROM zenta_ven.romaneio r WHERE r.id_retorno_roteirizador IN " RAVEX_RETURNS "\n"
     " GROUP BY r.id_integracao_ravex ORDER BY 1) m\n"
     "UNION ALL\n"
     "SELECT * FROM (SELECT 'pedido ' || l.sequencial_pedido || ' ' || r.id_integracao_ravex ||\n"
     "       ' ' || (p.sequencial_romaneio = r.sequencial_romaneio)\n"
     "  FROM zenta_ven.retorno_roteirizador_pedido l\n"
     "  JOIN zenta_ven.romaneio r ON r.id_retorno_roteirizador = l.id_retorno_roteirizador\n"
     "  JOIN zenta_ven.pedido p ON p.sequencial_pedido = l.sequencial_pedido\n"
     " ORDER BY 1) l",
     {"retornos 2", "romaneio R-1 1", "romaneio R-2 1", "pedido 4001 R-1 true",
      "pedido 4002 R-1 true", "pedido 4003 R-2 true"}},
};

// The demo host database with the three platforms' APIs pointed at the stand-ins.
template <class Base> class StandIns : public Base {
protected:
    void SetUp() override {
        platforms.start();
        for (const auto& [api, platform] :
             {std::pair{31, "pathfind"}, std::pair{41, "ravex"}, std::pair{51, "trafegus"}})
            database.run("UPDATE zenta_mat.integracao_api SET url = '" + platforms.baseUrl() + "/" +
                         platform + "' WHERE id_integracao_api = " + std::to_string(api));
        // Kept for the expected busy lines, which name the holder's database user beside its pid
        // and application.
        user = database.db().scalar("SELECT session_user").toString();
    }

    // Belongs to the base class, so it is built before the workstations of the derived fixture
    // connect to it and destroyed after they are gone.
    zenta::test::HostDatabase database{zenta::test::HostDatabase::Content::Demo};
    fake::FakePlatforms platforms;
    std::string user;
};

// Both workstations live as long as the fixture, so their connections and pids stay the same
// through all the pairs of one race. What changes from pair to pair is the form, the log, the
// script and the records.
class TwoWorkstations : public StandIns<::testing::TestWithParam<Race>> {
protected:
    void SetUp() override {
        StandIns::SetUp();
        // The Ravex trip's vehicle owner is known at Ravex.
        database.run("UPDATE zenta_fro.proprietario SET id_integracao_ravex = 'TR-1'"
                     " WHERE codigo_proprietario = 1");
        settings.set("trafegus", "app_id", "4321");
    }

    // Loads the race's answers anew for each pair, so ids handed out in turn begin again from the
    // first and the expected ids hold for every pair. Ravex goes through its own helper, the other
    // two are loaded under their platform's section name.
    void script(const Race& race) {
        Json answers = race.answers();
        for (Json& each : answers)
            each["delay_ms"] = race.delayMs;
        const std::string platform = race.platform;
        if (platform == "ravex")
            zenta::test::ravex::script(platforms, std::move(answers));
        else
            platforms.loadScript(
                {{platform, platform == "pathfind" ? pathfindScript(std::move(answers))
                                                   : trafegusScript(std::move(answers))}});
    }

    // Replaces the list and does not add to it, since the connection is used again for every pair.
    // With no orders it leaves the list empty.
    void stage(Workstation& station, const std::vector<double>& orders) {
        ClearInClause(station.db, staging::kOrders);
        for (const double order : orders)
            AddInClauseValue(station.db, staging::kOrders, order);
    }

    // Used before the race and again before the loser's second run, so both start from newly
    // staged orders and a newly shown form.
    MonitoringForm& show(Workstation& station, const Race& race,
                         const std::vector<double>& orders) {
        stage(station, orders);
        MonitoringForm& form = station.open(race.company, race.manifest, settings, now);
        form.FormShow();
        return form;
    }

    // Both workstations show the form, then press at the same moment.
    void pressTogether(const Race& race) {
        // The forms are shown one after the other on the test's own thread; only the presses run
        // at the same time.
        show(a, race, race.ordersA);
        show(b, race, race.ordersB);
        // Neither thread passes until both have arrived, so the time taken to start the second
        // thread gives the first no lead.
        std::barrier together(2);
        const auto press = [&](Workstation& station) {
            together.arrive_and_wait();
            // Each thread writes only to its own workstation and merely reads the race, so the
            // test needs no lock of its own.
            station.outcome = station.form->press(race.operation);
        };
        std::thread first(press, std::ref(a));
        std::thread second(press, std::ref(b));
        // Both threads must have ended before outcomes and logs are read, and before the barrier
        // and the lambda they refer to go out of scope.
        first.join();
        second.join();
    }

    // The requests that must not repeat, as "METHOD target body", each with how often it came.
    std::vector<std::string> repeated(const Race& race) {
        // The body is part of the key, so two invoices posted to the same path with different
        // contents count as two requests. The same post sent twice comes out as "2x POST ..." with
        // its target and body.
        std::map<std::string, int> seen;
        for (const auto& r : platforms.requests()) {
            // Each workstation has its own client and may log in for itself, so logins are not
            // counted as repeats.
            const bool login = r.path.ends_with("/token") || r.path.ends_with("/login");
            if (login || (race.lookupsRepeat && r.method == "GET"))
                continue;
            ++seen[r.method + " " + r.target + " " + r.body];
        }
        std::vector<std::string> out;
        for (const auto& [request, times] : seen)
            if (times > 1)
                out.push_back(std::to_string(times) + "x " + request);
        return out;
    }

    std::vector<std::string> state(Workstation& station, const Race& race) {
        // The orders' query reads the workstation's own staged orders.
        const Result rows = station.db.query(race.state);
        std::vector<std::string> lines;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // In a UNION the first SELECT names the column, which is why only that one carries the
            // alias LINHA.
            std::string line = rows.text(r, "LINHA");
            // The customers' ids come in turn: which one a customer got depends on who ran first.
            const auto pr = line.find(" cliente PR-");
            // The 12 is the length of " cliente PR-", so the search for the next space starts
            // inside the id. In "pedido 4001 E 1 cliente PR-3 itens ..." the match is at 15, the
            // search starts at 27 and finds the space at 28, and the 13 characters between become
            // " cliente PR-*". A customer without an id shows "-", does not match and so still
            // fails the comparison.
            if (pr != std::string::npos)
                line.replace(pr, line.find(' ', pr + 12) - pr, " cliente PR-*");
            lines.push_back(line);
        }
        return lines;
    }

    // The busy lines `loser` may show, the other workstation named as the holder.
    std::vector<std::string> busyLines(const Race& race, const Workstation& holder) {
        // The pid and name come from the other workstation, so a line that named the loser itself
        // as the holder would not be accepted.
        const LockHolder who{holder.pid, user, holder.name, ""};
        std::vector<std::string> lines;
        for (const Busy& busy : race.busy)
            lines.push_back("red: " + recordBusyMessage(busy.what, who, busy.consequence));
        return lines;
    }

    // A press that did not finish: when it was refused because the other one held a record, the
    // busy line is its last and only red line (its only line when the whole press is held).
    // Returns whether it was refused so.
    bool checkLoser(const Race& race, Workstation& loser, const Workstation& winner) {
        // A finished press cannot be the refused one, whatever its log says.
        if (loser.outcome == PressOutcome::Done)
            return false;
        const std::vector<std::string> allowed = busyLines(race, winner);
        const std::vector<std::string>& lines = loser.log.lines;
        const bool busy = !lines.empty() &&
                          std::find(allowed.begin(), allowed.end(), lines.back()) != allowed.end();
        // A press that stopped for another reason is not reported as refused; the test then
        // requires that the other workstation finished or was refused.
        if (!busy)
            return false;
        EXPECT_EQ(loser.outcome, PressOutcome::Stopped);
        if (race.heldWhole) {
            EXPECT_EQ(lines.size(), 1u) << lines.front();
        }
        // Goes over all lines but the last, so a log with one line is not looped over at all.
        // rfind with position 0 compares only the start of the line: a result of 0 means that it
        // begins with "red: ".
        for (std::size_t n = 0; n + 1 < lines.size(); ++n)
            EXPECT_NE(lines[n].rfind("red: ", 0), 0u) << lines[n];
        return true;
    }

    // One fixed moment for both workstations, so their runs cannot differ by the time they see.
    const DateTime now = DateTime::fromParts(2026, 3, 10, 10, 0, 0);
    Settings settings;
    // Connects while the fixture is being built, before SetUp has run.
    Workstation a{database, "estacao-a"};
    Workstation b{database, "estacao-b"};
};

TEST_P(TwoWorkstations, NothingIsSentTwiceAndTheLoserIsTold) {
    const Race& race = GetParam();
    int refused = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair + 1));
        // Records, recorded requests and answers are all renewed before the presses, so each pair
        // is judged by itself.
        database.run(race.reset);
        platforms.clearRequests();
        script(race);
        pressTogether(race);

        // Each workstation is checked with the other as the holder. Both being refused would leave
        // the work undone by either, so at most one may be.
        const bool aRefused = checkLoser(race, a, b);
        const bool bRefused = checkLoser(race, b, a);
        EXPECT_FALSE(aRefused && bRefused);
        EXPECT_TRUE(a.outcome == PressOutcome::Done || b.outcome == PressOutcome::Done ||
                    aRefused || bRefused)
            << ::testing::PrintToString(a.log.lines) << ::testing::PrintToString(b.log.lines);
        EXPECT_THAT(repeated(race), IsEmpty());
        // Adds one for a pair with a refusal, none otherwise.
        refused += aRefused || bRefused;

        // Run again once the other ended, the loser sends only what is still missing.
        if (aRefused || bRefused) {
            Workstation& loser = aRefused ? a : b;
            // Stages the loser's own list again and opens a new form, which also empties its log;
            // that is why checkLoser had to run before this.
            show(loser, race, &loser == &a ? race.ordersA : race.ordersB);
            loser.form->press(race.operation);
            // The requests were not cleared after the race, so this counts both runs together:
            // anything the first run sent and the second sent again shows up as a repeat.
            EXPECT_THAT(repeated(race), IsEmpty());
        }
        if (race.expected.empty()) {
            // Both sets of orders are wholly sent, each shared record once.
            std::vector<double> all = race.ordersA;
            // {4001, 4002} and {4004, 4005} become one list of four, which is staged at one
            // workstation because the state query reads the orders staged on its own connection.
            // Sorting puts the expected lines in the query's order.
            all.insert(all.end(), race.ordersB.begin(), race.ordersB.end());
            std::sort(all.begin(), all.end());
            stage(a, all);
            EXPECT_THAT(state(a, race), ElementsAreArray(orderState({1, 2, 3}, all)));
        } else {
            // The orders' state query needs the list; for the trips and the route retrieval both
            // lists are empty and nothing is staged.
            stage(a, race.ordersA.empty() ? race.ordersB : race.ordersA);
            EXPECT_THAT(state(a, race), ElementsAreArray(race.expected));
        }
    }
    // The barrier and the stand-in's late answers make the two presses meet.
    if (race.heldWhole || race.ordersA == race.ordersB) {
        // The race with different orders is left out of this: its workstations collide only if
        // they reach a shared type or product at the same moment, so a run without a refusal is a
        // valid result there.
        EXPECT_GT(refused, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(OneRunAtATime, TwoWorkstations, ::testing::ValuesIn(kRaces),
                         zenta::test::RowName{});

// ---- The command line, while another session holds the record ---------------------------------

struct HeldCommand {
    const char* name;
    // The whole command line as one string, as runRouting takes it.
    const char* arguments;
    // Kind and number together name the record that the test locks. They must be the ones the
    // command itself will try to lock, or it would run through instead of being refused.
    LockKind kind;
    double number;
    const char* what;
    const char* consequence;
    friend void PrintTo(const HeldCommand& row, std::ostream* out) { *out << row.name; }
};

// Here the fixture's own connection is the holder and the command is the one refused, so no
// threads or delays are needed.
class HeldRecordCommand : public StandIns<::testing::TestWithParam<HeldCommand>> {
protected:
    void SetUp() override {
        StandIns::SetUp();
        // No platform answers are listed for the command, which is expected to stop before it
        // sends anything.
        zenta::test::ravex::script(platforms, Json::array());
        platforms.loadScript({{"pathfind", pathfindScript(Json::array())}});
        // Set on the connection that takes the lock, so the command should print this name as the
        // holder's.
        database.run("SET application_name = 'estacao-01'");
    }
    // Requests other than the logins.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& r : platforms.requests())
            if (!r.path.ends_with("/token") && !r.path.ends_with("/login"))
                out.push_back(r.method + " " + r.target);
        return out;
    }
};

TEST_P(HeldRecordCommand, PrintsTheBusyLineSendsNothingAndExitsThree) {
    const HeldCommand& row = GetParam();
    // Must stay in scope until the command has ended, as the command has to find the record held
    // throughout its run.
    const RecordLock held(database.db(), row.kind, row.number);
    // Stops the test here, because without the lock the command would not be refused and the later
    // checks would mean nothing.
    ASSERT_TRUE(held.held());
    const auto run = zenta::test::runRouting(database, row.arguments);
    EXPECT_EQ(run.status, 3) << run.err;
    const LockHolder holder{PQbackendPID(database.hostConnection()), user, "estacao-01", ""};
    // The command may print other lines too, so only this one is looked for. The line break at the
    // end makes sure that nothing follows the consequence on the same line.
    EXPECT_THAT(run.out,
                ::testing::HasSubstr(
                    "log red: " + recordBusyMessage(row.what, holder, row.consequence) + "\n"));
    EXPECT_THAT(sent(), IsEmpty());
}

// The locked number depends on the kind: a manifest (9301), an order (4003), the company for a
// route retrieval (4) or a vehicle (15). Both actions on the manifest use the same lock, so
// sending and cancelling exclude each other.
INSTANTIATE_TEST_SUITE_P(
    OneRunAtATime, HeldRecordCommand,
    ::testing::Values(
        HeldCommand{"trip", "--company 3 trip 9301 envia", LockKind::Romaneio, 9301,
                    "o romaneio 9301", "nada foi enviado."},
        HeldCommand{"trip cancela", "--company 3 --yes trip 9301 cancela", LockKind::Romaneio, 9301,
                    "o romaneio 9301", "nada foi enviado."},
        HeldCommand{"export to Ravex", "--company 4 export --orders 4003", LockKind::Pedido, 4003,
                    "o pedido 4003", "este pedido e os seguintes não foram enviados."},
        HeldCommand{"route retrieval", "--company 4 --yes import-return", LockKind::BuscaRotas, 4,
                    "a busca de rotas da empresa 4", "nenhuma rota foi importada."},
        HeldCommand{"vehicle load", "--company 4 --yes initial-load vehicles --vehicles 15",
                    LockKind::Veiculo, 15, "o veículo 15", "nada foi enviado."}),
    zenta::test::RowName{});

class HeldByTheCommandLine : public StandIns<::testing::Test> {};

// The headless host names its program and machine to the other sessions.
TEST_F(HeldByTheCommandLine, OtherSessionIsToldTheProgramAndMachine) {
    // The first answer takes three seconds, during which the command keeps the manifest. That
    // leaves room for the polling below and for the attempt to lock it.
    platforms.loadScript(
        {{"pathfind",
          pathfindScript(Json::array(
              {{{"method", "POST"}, {"path", "/rotas/confirmar-carregamento"}, {"delay_ms", 3000}},
               {{"method", "POST"},
                {"path", "/rotas/RT-DEMO-0001/liberar"},
                {"http_status", 202}}}))}});
    // The async policy starts the command at once; a deferred one would run only at get(), and the
    // loop below would wait for a lock that nobody takes. The future's destructor waits for the
    // command, so it does not outlive the test when an assertion ends it early.
    auto run = std::async(std::launch::async, [this] {
        return zenta::test::runRouting(database, "--company 3 trip 9301 envia");
    });
    // Watched without taking it, until the command holds the manifest (it then waits for the
    // stand-in's answer).
    const auto key = static_cast<std::uint64_t>(recordLockKey(LockKind::Romaneio, 9301));
    // PostgreSQL lists a 64-bit advisory key in two halves, the high one as classid and the low
    // one as objid, with objsubid 1. A key of 0x0000000500000007 would give 5 and 7. The key was
    // made unsigned first so that the shift fills with zeros even when it is negative.
    const Params parts{{"CLASSE", Value(static_cast<long long>(key >> 32))},
                       {"OBJETO", Value(static_cast<long long>(key & 0xFFFFFFFFu))}};
    bool held = false;
    // At most 400 tries with 50 ms between them, about 20 seconds besides the queries, so a
    // command that never takes the lock fails the test instead of hanging it.
    for (int tries = 0; tries < 400 && !held; ++tries) {
        // The view lists the locks of the whole server, so the database is compared as well, and
        // only granted locks count, not sessions still waiting.
        held = database.db()
                   .scalar("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory'"
                           " AND database = (SELECT oid FROM pg_database"
                           "                  WHERE datname = current_database())"
                           " AND granted AND classid = CAST(:CLASSE AS OID)"
                           " AND objid = CAST(:OBJETO AS OID) AND objsubid = 1",
                           parts)
                   .toInt() > 0;
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(held);
    const RecordLock attempt(database.db(), LockKind::Romaneio, 9301);
    EXPECT_FALSE(attempt.held());
    // The holder is dereferenced below, so the test must stop here if none was reported.
    ASSERT_TRUE(attempt.holder());
    // The buffer starts as zeros and its last byte is never offered to gethostname, so the text
    // ends properly even if the name is cut off.
    char machine[256] = {};
    gethostname(machine, sizeof machine - 1);
    EXPECT_EQ(attempt.holder()->application, std::string("zenta-routing@") + machine);
    EXPECT_EQ(attempt.holder()->user, user);
    // Waits for the command to end; the refused attempt must not have disturbed it, so it still
    // exits with 0.
    EXPECT_EQ(run.get().status, 0);
}

} // namespace
} // namespace zenta::monitoring::test
